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

namespace tq {

// The index lines of sorted, distinct records.
std::string index_lines(std::span<const wrec> records);

// Appends the lines of the first item records to the index file, all or nothing: when
// they cannot all be written, the file is cut back and the run ends.
void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s);

}  // namespace tq
