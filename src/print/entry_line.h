#pragma once
// An entry as one line of running text, the part every format shares: its text, a comma
// before each page or range, then its cross-references as sentences.
#include <string>
#include <string_view>

#include "print/model.h"

namespace tq {

struct Markup {
  std::string (*escape)(std::string_view text);  // text as the format takes it
  std::string_view dash;                          // between the first and last page of a range
  std::string_view see;       // before the entries of a see: ". See "
  std::string_view see_also;  // before those of a see also: ". See also "
};

// Text as HTML and XML take it: &, <, > and both quotes as references.
std::string xml_escaped(std::string_view text);

// "keeper, 1–4, 9"
std::string entry_head(const Entry& e, const Markup& m);
// ". See ships; boats. See also quay", or nothing.
std::string entry_refs(const Entry& e, const Markup& m);
// The two: the whole entry as a line of running text.
std::string entry_line(const Entry& e, const Markup& m);

}  // namespace tq
