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

PageStr format_page(std::uint16_t pageno) {
  PageStr s{};
  const int shown = shown_page(pageno);
  if (shown > 9999 || shown < -999) {
    std::memcpy(s.data(), page_overflow, pnum_len);
    return s;
  }
  // "%4d": right-aligned in four, blanks on the left.
  std::array<char, decimal_room> digits;
  const std::size_t len = put_decimal(shown, digits);
  std::memset(s.data(), ' ', pnum_len - len);
  std::memcpy(s.data() + (pnum_len - len), digits.data(), len);
  return s;
}

}  // namespace tq
