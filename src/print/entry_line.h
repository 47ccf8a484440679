#pragma once
// An entry as one line of running text, the part every format shares: its text, a comma
// before each page or range, then its cross-references as sentences. Each is appended to
// the writer's own buffer, so that an entry costs no strings of its own.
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

// Text as the format takes it. Letters, digits and blanks are themselves in every
// format, and they are most of an index (its words, its pages): such a text is copied
// as it is, without the format's escaping.
void append_escaped(std::string& out, std::string_view text, const Markup& m);

// "keeper, 1–4, 9"
void append_entry_head(std::string& out, const Entry& e, const Markup& m);
// ". See ships; boats. See also quay", or nothing.
void append_entry_refs(std::string& out, const Entry& e, const Markup& m);
// The two: the whole entry as a line of running text.
void append_entry_line(std::string& out, const Entry& e, const Markup& m);

}  // namespace tq
