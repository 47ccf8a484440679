#pragma once
// The sort phase's index writer: one line per distinct word of a letter, in the index
// line format (indexfile/indexline.h), appended to the index file.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/wrec.h"
#include "indexfile/indexline.h"
#include "platform/files.h"

namespace tq {

// Room for the lines of a full sort area: a record gives a line start and its line end
// (27 characters), or a further page (at most 6, ",65535").
constexpr std::size_t index_lines_room = sort_records * (word_len + 1 + pnum_len + index_line_end.size());
using IndexLinesArea = std::array<char, index_lines_room>;

// The index lines of sorted, distinct records, put down in out, which has room for
// them; returns their length. The fast path, which index_lines (condense_plain.h) is the
// plain twin of.
std::size_t put_index_lines(std::span<const wrec> records, IndexLinesArea& out);

// Appends the lines of the first item records to the index file, all or nothing: when
// they cannot all be written and settled, the file is cut back and the run ends. index
// is the index file held open for the sort phase, opened here at its first use; lines:
// where the lines are made.
void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s, OutputFile& index,
              IndexLinesArea& lines);

}  // namespace tq
