#include "index/condense.h"

#include <cstring>

#include "common/names.h"
#include "index/append.h"
#include "common/pagestr.h"
#include "platform/decimal.h"

namespace tq {

namespace {

// A further page: its number as an unsigned 16-bit value, or the overflow mark as it is.
void append_page(std::string& out, const wrec& r) {
  const std::string_view page(r.pnum.data(), pnum_len);
  out += ',';
  if (page == page_overflow) {
    out += page;
  } else {
    out += std::to_string(static_cast<std::uint16_t>(decimal_value(page)));
  }
}

}  // namespace

std::string index_lines(std::span<const wrec> records) {
  std::string out;
  std::size_t n = 0;
  while (n < records.size()) {
    out.append(records[n].word.data(), word_len + 1);  // the word and the blank at 20
    out.append(records[n].pnum.data(), pnum_len);
    std::size_t m = n + 1;
    for (; m < records.size() && std::memcmp(records[m].word.data(), records[n].word.data(), word_len) == 0; ++m) {
      append_page(out, records[m]);
    }
    out += "\r\n";
    n = m;
  }
  return out;
}

void condense(std::span<const wrec> sortarray, std::size_t item, const RunSettings& s, OutputFile& index) {
  const std::string writefname = index_name(s);
  append_or_fail(index, writefname, index_lines(sortarray.first(item)), "\n");
  settle_or_fail(index, writefname, "\n");
}

}  // namespace tq
