// A run's digest tells its lines from any others: another byte anywhere in a line of
// any length, other line ends, the same lines in another order or split otherwise.
#include "indexfile/rundigest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq {
namespace {

std::uint64_t digest_of(const std::vector<std::string>& lines) {
  RunDigest d;
  for (const std::string& l : lines) d.add_line(l);
  return d.value();
}

TEST(RunDigest, AnyOtherBytesGiveAnotherDigest) {
  for (std::size_t len = 1; len <= 40; ++len) {
    std::string line;
    for (std::size_t i = 0; i < len; ++i) line += static_cast<char>('A' + i % 26);
    const std::uint64_t base = digest_of({line});
    EXPECT_EQ(digest_of({line}), base);
    for (std::size_t at = 0; at < len; ++at) {
      std::string other = line;
      other[at] = static_cast<char>(other[at] ^ 0x80);  // one bit
      EXPECT_NE(digest_of({other}), base) << len << " " << at;
    }
    EXPECT_NE(digest_of({line + '\0'}), base) << len;
  }
  const std::string a = "ANCHOR                 1\r\n";
  const std::string b = "BEACON                 2\r\n";
  const std::uint64_t ab = digest_of({a, b});
  EXPECT_NE(digest_of({b, a}), ab);
  EXPECT_NE(digest_of({a + b}), ab);
  EXPECT_NE(digest_of({a, b, b}), ab);
  EXPECT_NE(digest_of({"ANCHOR                 1\n", b}), ab);
  EXPECT_NE(digest_of({a, "BEACON                 3\r\n"}), ab);
}

}  // namespace
}  // namespace tq
