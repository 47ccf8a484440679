#include "print/entry_line.h"

#include <algorithm>
#include <optional>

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

// What the pages take printed as they stand, or nothing when one of them is not plain.
std::optional<std::size_t> plain_size(const std::vector<PageItem>& pages, std::string_view dash) {
  std::size_t size = 0;
  for (const PageItem& p : pages) {
    if (!is_plain(p.first.view()) || !is_plain(p.last.view())) return std::nullopt;
    size += 2 + p.first.view().size() + (p.last.empty() ? 0 : dash.size() + p.last.view().size());
  }
  return size;
}

char* put(char* at, std::string_view text) {
  for (const char c : text) *at++ = c;
  return at;
}

// ", 1–4, 9": the pages of most entries, thousands of them, as they stand. Their room is
// made at once, and they are copied into it a character at a time.
void append_plain_pages(std::string& out, const std::vector<PageItem>& pages, std::string_view dash,
                        std::size_t size) {
  const std::size_t start = out.size();
  out.resize(start + size);
  char* at = out.data() + start;
  for (const PageItem& p : pages) {
    at = put(at, ", ");
    at = put(at, p.first.view());
    if (!p.last.empty()) at = put(put(at, dash), p.last.view());
  }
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

void append_entry_head(std::string& out, const Entry& e, const Markup& m) {
  append_escaped(out, e.text, m);
  if (const auto size = plain_size(e.pages, m.dash)) return append_plain_pages(out, e.pages, m.dash, *size);
  for (const PageItem& p : e.pages) {
    out += ", ";
    append_escaped(out, p.first.view(), m);
    if (!p.last.empty()) {
      out += m.dash;
      append_escaped(out, p.last.view(), m);
    }
  }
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
