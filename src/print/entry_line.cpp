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

// Text gathered a character at a time in a buffer of its own, then added to a string
// in one piece: an entry's pages are thousands of pieces of a few digits each, and a
// string's append costs more than they do.
class Pieces {
 public:
  explicit Pieces(std::string& out) : out_(out) {}
  void add(std::string_view text) {
    if (text.size() > buffer_.size() - len_) {
      flush();
      if (text.size() > buffer_.size()) return out_.append(text), void();
    }
    // Through a pointer of its own: a store of a char could change len_, as far as the
    // compiler knows, and len_ would be read again after each one.
    char* at = buffer_.data() + len_;
    for (const char c : text) *at++ = c;
    len_ = static_cast<std::size_t>(at - buffer_.data());
  }
  void add_escaped(std::string_view text, const Markup& m) {
    if (is_plain(text)) return add(text);
    add(m.escape(text));
  }
  // Written in place, and escaped when it has to be.
  void add_page(const PrintedPage& page, const Markup& m) {
    if (most_page_chars > buffer_.size() - len_) flush();
    const std::size_t n = put_page(page, std::span<char, most_page_chars>(buffer_.data() + len_, most_page_chars));
    const std::string_view text(buffer_.data() + len_, n);
    if (page.letters_and_digits()) {
      len_ += n;
    } else {
      add(m.escape(text));
    }
  }
  void flush() {
    out_.append(buffer_.data(), len_);
    len_ = 0;
  }

 private:
  std::string& out_;
  std::array<char, 4096> buffer_;  // only the first len_ are looked at
  std::size_t len_ = 0;
};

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
  Pieces head(out);
  head.add_escaped(e.text, m);
  for (const PageItem& p : e.pages) {
    head.add(", ");
    head.add_page(p.first, m);
    if (p.last.kind != PrintedPage::Kind::none) {
      head.add(m.dash);
      head.add_page(p.last, m);
    }
  }
  head.flush();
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
