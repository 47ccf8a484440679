#include "index/condense.h"

#include <cstring>

#include "common/names.h"
#include "index/append.h"
#include "common/pagestr.h"
#include "platform/decimal.h"

namespace tq {

void append_line_start(std::string& out, std::string_view word, std::string_view page) {
  out.append(word.data(), word_len);
  out += ' ';
  out.append(page.data(), pnum_len);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Fast because a page as the program writes it, blanks and then a number without
// leading zeros, already reads as its unsigned value: its digits are copied as they
// stand, with no conversion and no string made. False for any other page string.
bool append_plain_number(std::string& out, std::string_view page) {
  std::size_t at = 0;
  while (at < page.size() && page[at] == ' ') ++at;
  if (at == page.size() || !is_digit(page[at]) || (page[at] == '0' && at + 1 != page.size())) return false;
  for (std::size_t i = at + 1; i < page.size(); ++i) {
    if (!is_digit(page[i])) return false;
  }
  out.append(page.substr(at));
  return true;
}

// The page string's number as an unsigned 16-bit value, or the overflow mark as it is.
void append_page_value(std::string& out, std::string_view page) {
  if (page == page_overflow) {
    out += page;
  } else {
    out += std::to_string(static_cast<std::uint16_t>(decimal_value(page)));
  }
}

}  // namespace

void append_further_page(std::string& out, std::string_view page) {
  out += ',';
  if (!append_plain_number(out, page)) append_page_value(out, page);
}

void append_further_page_plain(std::string& out, std::string_view page) {
  out += ',';
  append_page_value(out, page);
}

std::string index_lines(std::span<const wrec> records) {
  std::string out;
  std::size_t n = 0;
  while (n < records.size()) {
    append_line_start(out, std::string_view(records[n].word.data(), word_len),
                      std::string_view(records[n].pnum.data(), pnum_len));
    std::size_t m = n + 1;
    for (; m < records.size() && std::memcmp(records[m].word.data(), records[n].word.data(), word_len) == 0; ++m) {
      append_further_page(out, std::string_view(records[m].pnum.data(), pnum_len));
    }
    out += index_line_end;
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
