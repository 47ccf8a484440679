#pragma once
// Reading one bucket file back into the sort area. Each entry becomes one 25-character
// record: the word blank-filled to 20, a blank, the page string right-aligned in 4.
#include <cstddef>
#include <span>

#include "common/wrec.h"
#include "platform/textreader.h"

namespace tq {

struct BucketRead {
  std::size_t item = 0;  // records filled
  bool too_big = false;  // more than max_letter_entries entries
};

// Entries are pairs of white-space-delimited tokens, line ends or not. A first token
// longer than 20 characters whose tail is a page string (a 20-letter word and a
// 4-character page written side by side) is split into the two. A longer word is cut to
// its first 20 characters; a page token longer than 4 characters reads as "****".
// A word with no page token after it, at the very end, is not an entry.
BucketRead read_bucket(TextReader& in, std::span<wrec> sortarray);

}  // namespace tq
