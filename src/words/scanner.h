#pragma once
// The text scanner and page counter: reads the source once and files every word that
// is to be indexed, with the page on which it ended, in the letter buckets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/pagestr.h"
#include "common/settings.h"
#include "index/buckets.h"
#include "platform/textreader.h"
#include "words/letterrun.h"
#include "words/omitlist.h"

namespace tq {

// Room for the word being collected: its first 20 letters and, for a longer word, its
// last two, so that the contraction trim sees the word's true ending.
constexpr std::size_t held_letters = word_len + 2;

struct ScanState {
  // Zeros after the letters, always, so that a completed word is tested and filed with
  // copies of fixed length; room for a block of letters stored at once after them.
  std::array<char, held_letters + letter_block> compilestr{};
  std::size_t len = 0;            // letters held in compilestr
  bool dropped_not_roman = false; // a letter that is not I, V or X fell out of a long word
  bool apos_flag = false;
  PageStr pagestr{};
  std::uint64_t page_rest = 0;    // a held pair's rest for a word of at most 16 letters on this page
  std::int16_t lineno = 1;
};

// The scan's starting state for the page in the settings, at that line of it.
ScanState start_scan(const RunSettings& s, std::int16_t lineno = 1);

// Reads readfile to the end of its data; advances s.pageno and prints the page messages.
void scan(TextReader& readfile, ScanState& st, RunSettings& s, const OmitList& omit,
          Buckets& buckets);

// Scans a piece of a text as if it were the whole text: its end completes the word in
// progress. The piece is followed by chunk_slack readable bytes, the first a NUL, as a
// reader's chunk is. A piece cut just after a byte that ends a word leaves the scan
// between words, so the pieces of a text can be scanned apart, each from its own page
// and line.
void scan_piece(std::string_view text, ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets);

}  // namespace tq
