#pragma once
// What tqprint prints of its own: its usage, help and version texts.
#include <string_view>

namespace tq {

extern const std::string_view print_usage_text;
extern const std::string_view print_help_text;
extern const std::string_view print_version_text;

}  // namespace tq
