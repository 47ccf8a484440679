#pragma once
#include <cstdint>
#include <string_view>

namespace tq {

// 1 when every character is '-', '.' or a digit (so the empty text too), else 0.
std::int16_t isnumeric(std::string_view num);

}  // namespace tq
