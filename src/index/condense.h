#pragma once
// The index writer: one line per distinct word of a letter, appended to the index file.
//   characters 1-20: the word, blank-filled    21: a blank
//   22-25: its first page string               then ",N" for every further page
//   CR LF
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/wrec.h"
#include "platform/files.h"

namespace tq {

inline constexpr std::string_view index_line_end = "\r\n";

// The start of a word's line: the word field (20 characters), a blank, the first page
// string (4 characters).
void append_line_start(std::string& out, std::string_view word, std::string_view page);

// A further page: a comma, then the page string's number as an unsigned 16-bit value,
// or the overflow mark as it is.
void append_further_page(std::string& out, std::string_view page);
// The same by conversion of every page string: the plain twin the tests hold it against.
void append_further_page_plain(std::string& out, std::string_view page);

// The index lines of sorted, distinct records.
std::string index_lines(std::span<const wrec> records);

// Appends the lines of the first item records to the index file, all or nothing: when
// they cannot all be written and settled, the file is cut back and the run ends. index
// is the index file held open for the sort phase, opened here at its first use.
void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s, OutputFile& index);

}  // namespace tq
