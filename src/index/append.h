#pragma once
// The run's output files, held open while a phase writes them: each step either goes
// through or ends the run with the file's message.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace tq {

// Appends bytes to file in one write, opening it at its first use. lead goes in front
// of a message: "\n" in the sort phase, where the console's progress line has to be
// ended first. line_chars: as for OutputFile::append, the file then opened readable.
void append_or_fail(OutputFile& file, const std::string& path, std::string_view bytes, std::string_view lead,
                    std::size_t line_chars = 0);

// OutputFile::settle or OutputFile::close of an open file, or the run ends.
void settle_or_fail(OutputFile& file, const std::string& path, std::string_view lead);
void close_or_fail(OutputFile& file, const std::string& path, std::string_view lead);

}  // namespace tq
