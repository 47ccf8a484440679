#include "index/bucketreader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "common/pagestr.h"

namespace tq {

namespace {

bool is_page_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '*'; }

// Up to the first NUL, as a C string of those bytes would read.
std::string_view c_text(const char* p, std::size_t len) {
  const void* nul = std::memchr(p, '\0', len);
  return {p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : len};
}

void build_record(wrec& r, std::string_view word, std::string_view page, bool page_too_long) {
  r.word.fill(' ');  // blank-filled, and the blank at 20 joins word and page string
  std::memcpy(r.word.data(), word.data(), word.size() < word_len ? word.size() : word_len);
  r.pnum.fill(' ');
  if (page_too_long) page = page_overflow;
  std::memcpy(r.pnum.data() + (pnum_len - page.size()), page.data(), page.size());
  r.pnum[pnum_len] = '\0';
}

}  // namespace

namespace {

// A line as the program writes it, read with its carriage return: the word in capitals
// blank-filled to 20, the page right-aligned in 4, CR LF.
constexpr std::size_t own_line_len = bucket_line_len + 2;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// True when the line has that form, for which the token reader would give the word
// field and page field as they stand.
bool is_own_line(const char* line) {
  static constexpr char blanks[word_len] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::size_t at = 0;
  while (at < word_len && is_capital(line[at])) ++at;
  // The blanks that fill the word, most of its field, in one compare.
  if (at == 0 || std::memcmp(line + at, blanks, word_len - at) != 0) return false;
  at = word_len;
  while (at < bucket_line_len && line[at] == ' ') ++at;
  if (at == bucket_line_len) return false;
  while (at < bucket_line_len && is_page_char(line[at])) ++at;
  return at == bucket_line_len && line[at] == '\r' && line[at + 1] == '\n';
}

// Fast because a file the program wrote is read a chunk at a time, its lines taken as
// records whole where they stand, with no token search and no carriage return removed
// first; the first line of another form, or one that
// goes on into the next chunk, is handed back for the token reader.
void read_own_lines(TextReader& in, std::span<wrec> sortarray, BucketRead& got) {
  for (std::string_view chunk = in.chunk(); !chunk.empty(); chunk = in.chunk()) {
    for (; chunk.size() >= own_line_len && is_own_line(chunk.data()); chunk.remove_prefix(own_line_len)) {
      if (got.item >= static_cast<std::size_t>(max_letter_entries) || got.item >= sortarray.size()) {
        got.too_big = true;
        return;
      }
      wrec& r = sortarray[got.item++];
      std::memcpy(r.word.data(), chunk.data(), word_len);
      r.word[word_len] = ' ';
      std::memcpy(r.pnum.data(), chunk.data() + word_len, pnum_len);
      r.pnum[pnum_len] = '\0';
    }
    if (!chunk.empty()) {
      in.unread(chunk.size());
      return;
    }
  }
}

}  // namespace

void read_tokens(TextReader& in, std::span<wrec> sortarray, BucketRead& got) {
  std::array<char, word_len + pnum_len> wtok{};
  std::array<char, pnum_len + 1> ptok{};
  for (;;) {
    const std::size_t wlen = in.token(wtok);
    if (wlen == 0) break;
    std::string_view word;
    std::string_view page;
    bool page_too_long = false;
    const std::size_t tail = wlen > word_len ? wlen - word_len : 0;
    const bool side_by_side =
        tail > 0 && tail <= pnum_len &&
        std::all_of(wtok.begin() + word_len, wtok.begin() + static_cast<long>(wlen), is_page_char);
    if (side_by_side) {
      word = c_text(wtok.data(), word_len);
      page = std::string_view(wtok.data() + word_len, tail);
    } else {
      word = c_text(wtok.data(), wlen < word_len ? wlen : word_len);
      const std::size_t plen = in.token(ptok);
      if (plen == 0) break;
      page_too_long = plen > pnum_len;
      page = c_text(ptok.data(), page_too_long ? 0 : plen);
    }
    if (got.item >= static_cast<std::size_t>(max_letter_entries) || got.item >= sortarray.size()) {
      got.too_big = true;
      break;
    }
    build_record(sortarray[got.item++], word, page, page_too_long);
  }
}

BucketRead read_bucket(TextReader& in, std::span<wrec> sortarray) {
  BucketRead got;
  read_own_lines(in, sortarray, got);
  if (!got.too_big) read_tokens(in, sortarray, got);
  return got;
}

}  // namespace tq
