#pragma once
// The index writer: one line per distinct word of a letter, appended to the index file.
//   characters 1-20: the word, blank-filled    21: a blank
//   22-25: its first page string               then ",N" for every further page
//   CR LF
#include <cstddef>
#include <span>
#include <string>

#include "common/settings.h"
#include "common/wrec.h"
#include "platform/files.h"

namespace tq {

// The index lines of sorted, distinct records.
std::string index_lines(std::span<const wrec> records);

// Appends the lines of the first item records to the index file, all or nothing: when
// they cannot all be written and settled, the file is cut back and the run ends. index
// is the index file held open for the sort phase, opened here at its first use.
void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s, OutputFile& index);

}  // namespace tq
