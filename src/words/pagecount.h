#pragma once
// The page rule, in one place for every reader of a text: a form feed starts a new page,
// and so, while lines are counted, does the newline that fills one. The line count and
// the sum it is held against are 16-bit numbers that wrap around, the page number an
// unsigned 16-bit one.
#include <cstdint>

#include "common/settings.h"

namespace tq {

// Counts byte c for the page: pageno and lineno are where the text has got to. True when
// c ends the page; pageno is then the next page's, and lineno 1.
inline bool count_page_byte(char c, const RunSettings& s, std::uint16_t& pageno, std::int16_t& lineno) {
  bool ends = c == '\f';
  if (s.lines_flag && c == '\n') {
    lineno = static_cast<std::int16_t>(lineno + 1);
    ends = lineno == static_cast<std::int16_t>(s.linesperpage + 1);
  }
  if (ends) {
    ++pageno;
    lineno = 1;
  }
  return ends;
}

}  // namespace tq
