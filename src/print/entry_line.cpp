#include "print/entry_line.h"

#include <algorithm>
#include <array>

namespace tq {

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

bool is_plain(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' '; }

bool is_plain(std::string_view text) { return std::all_of(text.begin(), text.end(), [](char c) { return is_plain(c); }); }

// ", 12" or ", 12–14" where `at` points, for pages of letters and digits alone, which no
// format escapes; returns where it ends.
char* put_item(char* at, const PageItem& p, std::string_view dash) {
  *at++ = ',';
  *at++ = ' ';
  at += put_page(p.first, std::span<char, most_page_chars>(at, most_page_chars));
  if (p.last.kind == PrintedPage::Kind::none) return at;
  for (const char c : dash) *at++ = c;
  return at + put_page(p.last, std::span<char, most_page_chars>(at, most_page_chars));
}

bool needs_escaping(const PageItem& p) {
  return !p.first.letters_and_digits() || (p.last.kind != PrintedPage::Kind::none && !p.last.letters_and_digits());
}

void append_page_escaped(std::string& out, const PrintedPage& page, const Markup& m) {
  std::array<char, most_page_chars> chars{};
  append_escaped(out, std::string_view(chars.data(), put_page(page, chars)), m);
}

void append_item_escaped(std::string& out, const PageItem& p, const Markup& m) {
  out += ", ";
  append_page_escaped(out, p.first, m);
  if (p.last.kind == PrintedPage::Kind::none) return;
  out += m.dash;
  append_page_escaped(out, p.last, m);
}

void append_targets(std::string& out, const std::vector<std::string>& targets, std::string_view before,
                    const Markup& m) {
  if (targets.empty()) return;
  out += before;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) out += "; ";
    append_escaped(out, targets[i], m);
  }
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, const Markup& m) {
  if (is_plain(text)) {
    out += text;
  } else {
    out += m.escape(text);
  }
}

// The pages, thousands of pieces of a few characters each, go through a buffer here, a
// few thousand characters at a time: a string's append costs more than they do, and a
// pointer of this function's own stays in a register, which a member would not (a
// store of a char may change anything, as far as the compiler knows).
void append_entry_head(std::string& out, const Entry& e, const Markup& m) {
  append_escaped(out, e.text, m);
  std::array<char, 4096> buffer;  // only what is before `at` is looked at
  const std::size_t item_most = 2 + 2 * most_page_chars + m.dash.size();
  char* at = buffer.data();
  for (const PageItem& p : e.pages) {
    if (static_cast<std::size_t>(buffer.data() + buffer.size() - at) < item_most || needs_escaping(p)) {
      out.append(buffer.data(), at);
      at = buffer.data();
      if (item_most > buffer.size() || needs_escaping(p)) {
        append_item_escaped(out, p, m);
        continue;
      }
    }
    at = put_item(at, p, m.dash);
  }
  out.append(buffer.data(), at);
}

void append_entry_refs(std::string& out, const Entry& e, const Markup& m) {
  append_targets(out, e.see, m.see, m);
  append_targets(out, e.see_also, m.see_also, m);
}

void append_entry_line(std::string& out, const Entry& e, const Markup& m) {
  append_entry_head(out, e, m);
  append_entry_refs(out, e, m);
}

}  // namespace tq
