#include "common/pagestr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace tq {
namespace {

// Made by hand for speed, so held against the format they stand for: every page
// number, and numbers of every length and sign.
TEST(PageStr, SameAsTheFormatsTheyStandFor) {
  for (int p = 0; p < 65536; ++p) {
    const int shown = static_cast<std::int16_t>(p);
    char want[16];
    std::snprintf(want, sizeof want, shown > 9999 || shown < -999 ? "****" : "%4d", shown);
    ASSERT_EQ(std::string(format_page(static_cast<std::uint16_t>(p)).data()), want) << p;
  }
  for (const int v : {0, 7, -7, 10, -10, 99999, -100000, 2147483647, INT_MIN, INT_MIN + 1}) {
    std::array<char, decimal_room> out;
    char want[16];
    std::snprintf(want, sizeof want, "%d", v);
    EXPECT_EQ(std::string(out.data(), put_decimal(v, out)), want) << v;
  }
}

}  // namespace
}  // namespace tq
