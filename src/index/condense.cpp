#include "index/condense.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/names.h"
#include "common/ordered.h"
#include "common/pagestr.h"
#include "index/append.h"

namespace tq {

namespace {

// Bytes 0-19 of both are the same: two 8-byte and one 4-byte compare, no library call.
bool same_word(const wrec& a, const wrec& b) {
  std::uint64_t x[2];
  std::uint64_t y[2];
  std::uint32_t u;
  std::uint32_t v;
  std::memcpy(x, a.word.data(), 16);
  std::memcpy(y, b.word.data(), 16);
  std::memcpy(&u, a.word.data() + 16, 4);
  std::memcpy(&v, b.word.data() + 16, 4);
  return x[0] == y[0] && x[1] == y[1] && u == v;
}

// The top bit of each byte of v that is a digit: the sums stay inside their bytes, and a
// byte of 128 or more is none.
std::uint32_t digit_bytes(std::uint32_t v) {
  const std::uint32_t low7 = v & 0x7F7F7F7Fu;
  return (low7 + 0x50505050u) & ~(low7 + 0x46464646u) & ~v & 0x80808080u;  // from '0' (0x30) to '9' (0x39)
}

// A further page at out; returns where the next character goes. It may write up to 6
// bytes (",65535"), fewer than the room a record has in the area. Fast because a page
// as the program writes it,
// blanks and a number without a leading zero, is checked on its four bytes at once and
// put down as four bytes moved past its blanks; any other page string is converted as
// append_further_page converts it.
char* put_further_page(char* out, const char* page) {
  *out++ = ',';
  const std::uint32_t v = ordered4(page);  // the page string's first byte on top
  const int blanks = std::countl_zero(v ^ 0x20202020u) / 8;
  if (blanks < static_cast<int>(pnum_len)) {
    const std::uint32_t number = v << (8 * blanks);  // the digits on top, zero bytes after them
    const std::uint32_t digits = 0x80808080u << (8 * blanks);
    if ((digit_bytes(number) & digits) == digits && (number >> 24 != '0' || blanks == 3)) {
      for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(number >> (24 - 8 * i) & 0xFF);
      return out + (static_cast<int>(pnum_len) - blanks);
    }
  }
  std::string value;
  append_further_page(value, std::string_view(page, pnum_len));
  std::memcpy(out - 1, value.data(), value.size());  // its comma over the one put down
  return out - 1 + value.size();
}

}  // namespace

// Fast because every line is put down in place by fixed-size copies, with no string
// grown, and the words are told apart by three compares of numbers.
std::size_t put_index_lines(std::span<const wrec> records, IndexLinesArea& out) {
  char* at = out.data();
  std::size_t n = 0;
  while (n < records.size()) {
    std::memcpy(at, records[n].word.data(), word_len);
    at[word_len] = ' ';
    std::memcpy(at + word_len + 1, records[n].pnum.data(), pnum_len);
    at += word_len + 1 + pnum_len;
    std::size_t m = n + 1;
    for (; m < records.size() && same_word(records[m], records[n]); ++m) at = put_further_page(at, records[m].pnum.data());
    std::memcpy(at, index_line_end.data(), index_line_end.size());
    at += index_line_end.size();
    n = m;
  }
  return static_cast<std::size_t>(at - out.data());
}

void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s, OutputFile& index,
              IndexLinesArea& lines) {
  const std::string writefname = index_name(s);
  // The area has room for a full sort area's lines, and no more records come.
  const std::span<const wrec> records = sortarray.first(std::min<std::size_t>(item, sort_records));
  append_or_fail(index, writefname, std::string_view(lines.data(), put_index_lines(records, lines)), "\n");
  settle_or_fail(index, writefname, "\n");
}

}  // namespace tq
