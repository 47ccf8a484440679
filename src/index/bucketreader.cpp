#include "index/bucketreader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
#include <emmintrin.h>
#endif

#include "common/pagestr.h"
#include "index/bucketreader_plain.h"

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

}  // namespace

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
namespace {

// Bit i set for each byte i of the 16 that is from lo to lo + n - 1: moved to the bottom
// of the signed range, such a byte is below -128 + n.
std::uint32_t bytes_in(__m128i bytes, char lo, int n) {
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - lo)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + n)))));
}

std::uint32_t bytes_equal(__m128i bytes, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

}  // namespace
#endif

// Fast because the 24 bytes are classed 16 at a time (bytes 0-15, then 8-23), and the
// shape, capitals then blanks then page characters, is checked on a bit a byte for each
// class, with no loop over the bytes and no branch on where the word ends.
bool is_own_line(const char* line) {
#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
  constexpr std::uint32_t all = (1u << bucket_line_len) - 1;
  constexpr std::uint32_t word_field = (1u << word_len) - 1;
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 8));
  // Each class only where it may stand: a byte of a class out of its field is in none.
  const std::uint32_t capitals = (bytes_in(head, 'A', 26) | bytes_in(tail, 'A', 26) << 8) & word_field;
  const std::uint32_t blanks = (bytes_equal(head, ' ') | bytes_equal(tail, ' ') << 8) & all;
  const std::uint32_t pages =
      (bytes_in(tail, '0', 10) | bytes_equal(tail, '-') | bytes_equal(tail, '*')) << 8 & (all & ~word_field);
  // Capitals from byte 0 on, page characters (at least one) to byte 23, blanks the rest.
  const bool capitals_first = (capitals & 1) != 0 && (capitals & (capitals + 1)) == 0;
  const bool pages_last = pages + (pages & (0u - pages)) == all + 1;
  return capitals_first && pages_last && (capitals | blanks | pages) == all && line[bucket_line_len] == '\r' &&
         line[bucket_line_len + 1] == '\n';
#else
  return is_own_line_plain(line);
#endif
}

namespace {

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
