/*
 * Reads a signed decimal in one pass, in unsigned arithmetic, where overflow wraps and is defined.
 */
#include "platform/decimal.h"

#include "platform/textreader.h"

namespace tq {

std::int32_t decimal_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_white(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  // For "-5", 0 - 5 wraps to 4294967291, which the cast turns into -5.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace tq
