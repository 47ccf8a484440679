#pragma once
// The console texts of the run driver, and the version text every program gives.
#include <string>
#include <string_view>

namespace tq {

extern const std::string_view banner;      // two lines, the second not ended
extern const std::string_view usage_text;  // a newline, then 20 lines

// For --version, as GNU tools give it: "talquill (TALLYQUILL) 1.0", then the copyright.
std::string version_text(std::string_view program);

}  // namespace tq
