#pragma once
// Appending to an output file, or ending the run with the file's message.
#include <cstddef>
#include <string>
#include <string_view>

namespace tq {

// lead goes in front of the message: "\n" in the sort phase, where the console's
// progress line has to be ended first. line_chars: as for append_whole.
void append_or_fail(const std::string& path, std::string_view bytes, std::string_view lead,
                    std::size_t line_chars = 0);

}  // namespace tq
