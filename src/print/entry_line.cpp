#include "print/entry_line.h"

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

void append_targets(std::string& out, const std::vector<std::string>& targets, std::string_view before,
                    const Markup& m) {
  if (targets.empty()) return;
  out += before;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) out += "; ";
    out += m.escape(targets[i]);
  }
}

}  // namespace

std::string entry_head(const Entry& e, const Markup& m) {
  std::string out = m.escape(e.text);
  for (const PageItem& p : e.pages) {
    out += ", ";
    out += m.escape(p.first);
    if (!p.last.empty()) {
      out += m.dash;
      out += m.escape(p.last);
    }
  }
  return out;
}

std::string entry_refs(const Entry& e, const Markup& m) {
  std::string out;
  append_targets(out, e.see, m.see, m);
  append_targets(out, e.see_also, m.see_also, m);
  return out;
}

std::string entry_line(const Entry& e, const Markup& m) { return entry_head(e, m) + entry_refs(e, m); }

}  // namespace tq
