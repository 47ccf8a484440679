#include "common/pagestr.h"

#include <cstring>

namespace tq {

std::size_t put_decimal(int value, std::span<char, decimal_room> out) {
  // Digits from the last, into the end of a scratch field, then moved to the front.
  char digits[decimal_room];
  std::size_t at = decimal_room;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  std::memcpy(out.data(), digits + at, decimal_room - at);
  return decimal_room - at;
}

PageStr page_of_decimal(std::string_view shown) {
  PageStr s{};
  // More than four characters: above 9999, or below -999.
  if (shown.size() > pnum_len) {
    std::memcpy(s.data(), page_overflow, pnum_len);
    return s;
  }
  // "%4d": right-aligned in four, blanks on the left.
  std::memset(s.data(), ' ', pnum_len - shown.size());
  std::memcpy(s.data() + (pnum_len - shown.size()), shown.data(), shown.size());
  return s;
}

PageStr format_page(std::uint16_t pageno) {
  std::array<char, decimal_room> digits;
  const std::size_t len = put_decimal(shown_page(pageno), digits);
  return page_of_decimal(std::string_view(digits.data(), len));
}

}  // namespace tq
