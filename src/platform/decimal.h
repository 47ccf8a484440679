#pragma once
// Decimal conversion of a text to a 32-bit number: leading white space, an optional
// sign, then digits up to the first other character; no digit gives 0. A value too
// big for 32 bits wraps around (its low bits are all that callers use).
#include <cstdint>
#include <string_view>

namespace tq {

std::int32_t decimal_value(std::string_view text);

}  // namespace tq
