#pragma once
// What tqmerge prints of its own: its usage and help texts.
#include <string_view>

namespace tq {

extern const std::string_view merge_usage_text;
extern const std::string_view merge_help_text;

}  // namespace tq
