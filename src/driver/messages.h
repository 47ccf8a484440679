#pragma once
// The console texts of the run driver.
#include <string_view>

namespace tq {

extern const std::string_view banner;      // two lines, the second not ended
extern const std::string_view usage_text;  // a newline, then 20 lines
extern const std::string_view version_text;  // for --version, as GNU tools give it

}  // namespace tq
