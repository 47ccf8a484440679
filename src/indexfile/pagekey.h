#pragma once
// Page strings as numbers: a page string's four bytes read as one number, so that the
// pages of index lines are compared and ordered without being converted back and forth.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ordered.h"

namespace tq {

// The page string's four bytes, first byte highest: their order is the strings' order.
using PageKey = std::uint32_t;

inline PageKey page_key(const char* page_string) { return ordered4(page_string); }

// The key of a first-page field when the writer makes that field of its page.
std::optional<PageKey> first_page_key(std::string_view field);

// A further page: its key and the length of the number the writer printed for it.
struct FurtherPage {
  PageKey key;
  std::size_t len;
};

// The same by the writer's conversion, for any number.
std::optional<FurtherPage> further_page_converted(std::string_view rest);

// The further page whose number starts rest and ends at the next comma or the end of
// rest, when it is a number of at most four digits without a leading zero (pages 0 to
// 9999): its page string is the digits right-aligned, so no conversion is needed, and
// its key is made as they are read. Any other number: len 0.
inline FurtherPage plain_further_page(std::string_view rest) {
  constexpr std::size_t most_plain_digits = 4;
  PageKey key = 0x20202020u;  // four blanks
  std::size_t len = 0;
  for (; len < rest.size() && len <= most_plain_digits; ++len) {
    const auto c = static_cast<unsigned char>(rest[len]);
    if (c < '0' || c > '9') break;
    key = key << 8 | c;
  }
  if (len >= 1 && len <= most_plain_digits && (len == rest.size() || rest[len] == ',') &&
      (rest[0] != '0' || len == 1)) {
    return FurtherPage{key, len};
  }
  return FurtherPage{0, 0};
}

// The further page whose number starts rest and ends at the next comma or the end of
// rest, when the writer prints that number for a page. Fast for pages 0 to 9999; only
// the numbers of negative pages (five digits) and the overflow mark are converted.
inline std::optional<FurtherPage> further_page_at(std::string_view rest) {
  const FurtherPage page = plain_further_page(rest);
  if (page.len > 0) return page;
  return further_page_converted(rest);
}

}  // namespace tq
