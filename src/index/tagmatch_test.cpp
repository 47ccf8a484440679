#include "index/tagmatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tq {
namespace {

// Tags from a few values, so that most lookups match several; every count of slots.
TEST(TagMatches, SameBitsAsThePlainLoop) {
  std::uint64_t seed = 12;
  for (int i = 0; i < 20000; ++i) {
    std::array<std::uint8_t, tag_room> tags;
    for (std::uint8_t& t : tags) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      t = static_cast<std::uint8_t>(0xFC + (seed >> 62));
    }
    const std::size_t count = static_cast<std::size_t>(i) % 19;
    const auto tag = static_cast<std::uint8_t>(0xFC + i % 4);
    ASSERT_EQ(tag_matches(tags.data(), tag, count), tag_matches_scalar(tags.data(), tag, count)) << i;
  }
}

}  // namespace
}  // namespace tq
