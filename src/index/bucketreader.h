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
// Lines in the form the program writes are taken whole (the fast path) from a reader in
// bucket mode, which keeps their carriage returns; the first line of any other form
// hands the rest to read_tokens.
BucketRead read_bucket(TextReader& in, std::span<wrec> sortarray);

// True when the 26 bytes at line are a line in the form the program writes, for which
// the token reader would give the word field and page field as they stand: the word in
// capitals blank-filled to 20, the page right-aligned in 4 (digits, '-', '*'), CR LF.
// Its plain twin, a byte at a time, is is_own_line_plain (bucketreader_plain.h).
bool is_own_line(const char* line);

// The entries of the rest of the data as tokens alone, after the `got.item` records
// already read; the plain twin that the tests hold the fast path against.
void read_tokens(TextReader& in, std::span<wrec> sortarray, BucketRead& got);

}  // namespace tq
