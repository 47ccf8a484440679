// The block steps of the scan against their plain loops, on bytes of every class.
#include "words/letterrun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace tq {
namespace {

TEST(LetterRun, BlockStepsMatchThePlainLoops) {
  // Letters of both cases, the bytes next to them ('@', '[', '`', '{'), bytes above 127
  // that are letters with the case bit set or cleared, NUL and the others.
  const std::string bytes = std::string("AZaz@[`{-'\x00\x01 \xc1\xe1\xda\xfa\x80\xff", 19);
  std::uint64_t seed = 16;
  for (int i = 0; i < 50000; ++i) {
    std::array<char, 64 + letter_block> text{};  // zeros after: the chunk's slack
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const std::size_t letters = (seed >> 40) % 48;  // runs shorter and longer than a block
    for (std::size_t k = 0; k < letters; ++k) text[k] = static_cast<char>("AbyZmQ"[(seed >> (k % 50)) % 6]);
    text[letters] = bytes[(seed >> 20) % bytes.size()];
    for (std::size_t k = letters + 1; k < 64; ++k) text[k] = bytes[(seed >> (k % 60)) % bytes.size()];
    const std::size_t n = letter_run(text.data());
    ASSERT_EQ(n, letter_run_scalar(text.data())) << i;
    if (n > letter_block) continue;
    std::array<char, letter_block> fast;
    std::array<char, letter_block> plain;
    fast.fill('#');
    plain.fill('#');
    store_upper(fast.data(), text.data(), n);
    store_upper_scalar(plain.data(), text.data(), n);
    ASSERT_EQ(fast, plain) << i;
  }
  for (int c = 0; c < 256; ++c) {
    const char run[letter_block + 1] = {static_cast<char>(c)};
    EXPECT_EQ(letter_run(run), (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1u : 0u) << c;
  }
}

}  // namespace
}  // namespace tq
