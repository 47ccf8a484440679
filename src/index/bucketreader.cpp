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

BucketRead read_bucket(TextReader& in, std::span<wrec> sortarray) {
  BucketRead got;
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
  return got;
}

}  // namespace tq
