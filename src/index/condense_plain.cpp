/*
 * Turns each run of neighbouring records that share a word into one index line.
 */
#include "index/condense_plain.h"

#include <cstring>
#include <string_view>

#include "indexfile/indexline.h"

namespace tq {

std::string index_lines(std::span<const wrec> records) {
  std::string out;
  std::size_t n = 0;
  while (n < records.size()) {
    append_line_start(out, std::string_view(records[n].word.data(), word_len),
                      std::string_view(records[n].pnum.data(), pnum_len));
    std::size_t m = n + 1;
    // Compares neighbours only, so a word whose records lay apart would get several lines.
    for (; m < records.size() && std::memcmp(records[m].word.data(), records[n].word.data(), word_len) == 0; ++m) {
      append_further_page(out, std::string_view(records[m].pnum.data(), pnum_len));
    }
    out += index_line_end;
    // m is at least n + 1, so the outer loop ends.
    n = m;
  }
  return out;
}

}  // namespace tq
