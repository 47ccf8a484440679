#pragma once
// What tqprint prints of its own: its usage and help texts.
#include <string_view>

namespace tq {

extern const std::string_view print_usage_text;
extern const std::string_view print_help_text;

}  // namespace tq
