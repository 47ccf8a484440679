/*
 * Decodes UTF-8 strictly and names code points in hex; utf8_fault steps through a text with
 * next_code_point, whose position stays unmoved on failure and so is the fault's offset.
 */
#include "common/utf8.h"

namespace tq {

bool next_code_point(std::string_view text, std::size_t& at, char32_t& cp) {
  if (at >= text.size()) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) {
    cp = lead;
    ++at;
    return true;
  }
  std::size_t len = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value of that length: below it is an overlong form
  if ((lead & 0xE0) == 0xC0) {
    len = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - at < len) return false;
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 << 6 | 0x29 makes 0xE9.
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  cp = value;
  at += len;
  return true;
}

std::size_t utf8_fault(std::string_view text) {
  std::size_t at = 0;
  char32_t cp = 0;
  while (at < text.size()) {
    if (!next_code_point(text, at, cp)) return at;
  }
  return at;
}

std::string code_point_name(char32_t cp) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Digits go in front, lowest first, and zeros pad to four: 0xE9 becomes "9", "E9", "0E9",
  // "00E9".
  for (char32_t v = cp; v != 0 || hex.size() < 4; v >>= 4) hex.insert(hex.begin(), digits[v & 0xF]);
  return "U+" + hex;
}

}  // namespace tq
