// troff, for groff with -ms or -mm: only the formatter's own requests, which either
// package leaves alone. Each entry is a line of its own, left-aligned without
// hyphenation, a sub-entry 2m in and theirs 4m; the further lines of any entry 6m in,
// deeper than any first line, so that they are never taken for a sub-entry. The settings
// it changes are put back at the end.
#include <cstdio>

#include <algorithm>
#include <iterator>

#include "print/entry_line.h"
#include "common/utf8.h"
#include "print/writers.h"

namespace tq {

namespace {

// A backslash as a glyph, every character beyond ASCII by its code point, and a control
// character ('.' or ') at the start of a line taken as text.
std::string escaped(std::string_view text) {
  std::string out;
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out += "\\&";
  std::size_t at = 0;
  char32_t cp = 0;
  while (next_code_point(text, at, cp)) {
    if (cp == '\\') {
      out += "\\(rs";
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(cp));
      out += name;
    }
  }
  return out;
}

constexpr Markup troff_markup{escaped, "\\(en", ". \\fISee\\fP ", ". \\fISee also\\fP "};

class TroffWriter : public IndexWriter {
 public:
  explicit TroffWriter(TextSink out) : out_(std::move(out)) {}

  void begin(std::span<const std::string>) override {
    out_(".\\\" The index, for groff -ms or -mm.\n"
         ".nr tq*in \\n[.i]u\n"
         ".nr tq*ad \\n[.j]\n"
         ".nr tq*hy \\n[.hy]\n"
         ".br\n"
         ".nh\n"
         ".ad l\n"
         ".in 6m\n");
  }

  void group(std::string_view heading) override {
    std::string line(groups_++ > 0 ? ".sp\n.ne 3\n.ti 0\n\\fB" : ".ne 3\n.ti 0\n\\fB");
    line += escaped(heading);
    out_(line + "\\fP\n.br\n");
  }

  void entry(const Entry& e) override {
    item_.clear();
    add(item_, e, 0);
    out_(item_);
  }

  void end() override {
    out_(".in \\n[tq*in]u\n"
         ".ad \\n[tq*ad]\n"
         ".hy \\n[tq*hy]\n");
  }

 private:
  static void add(std::string& item, const Entry& e, std::size_t level) {
    constexpr std::string_view first_lines[] = {".ti 0\n", ".ti 2m\n", ".ti 4m\n"};
    item += first_lines[std::min(level, std::size(first_lines) - 1)];
    append_entry_line(item, e, troff_markup);
    item += "\n.br\n";
    for (const Entry& sub : e.subs) add(item, sub, level + 1);
  }

  TextSink out_;
  int groups_ = 0;
  std::string item_;  // an entry's, kept for the next one's
};

}  // namespace

std::unique_ptr<IndexWriter> troff_writer(TextSink out) { return std::make_unique<TroffWriter>(std::move(out)); }

}  // namespace tq
