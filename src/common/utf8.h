#pragma once
// UTF-8 text: as the terms file holds it, the printed index writes it and a text may be.
#include <cstddef>
#include <string>
#include <string_view>

namespace tq {

// The code point that starts at `at`, moving `at` past it; false, with `at` unmoved, where
// the bytes there are not UTF-8 (a stray or missing continuation byte, an overlong form,
// a surrogate, a value beyond U+10FFFF, the end of the text).
bool next_code_point(std::string_view text, std::size_t& at, char32_t& cp);

// The offset of the first byte that is not part of well-formed UTF-8; text.size() when
// every byte is.
std::size_t utf8_fault(std::string_view text);

// "U+00E9": a code point as messages name it, in at least four hex digits.
std::string code_point_name(char32_t cp);

}  // namespace tq
