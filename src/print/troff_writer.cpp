// troff, for groff with -ms or -mm: only the formatter's own requests, which either
// package leaves alone. Each entry is a line of its own, left-aligned without
// hyphenation, its further lines indented under its first; the settings it changes are
// put back at the end.
#include <cstdio>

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
         ".in 2m\n");
  }

  void group(std::string_view heading) override {
    std::string line(groups_++ > 0 ? ".sp\n.ne 3\n.ti 0\n\\fB" : ".ne 3\n.ti 0\n\\fB");
    line += escaped(heading);
    out_(line + "\\fP\n.br\n");
  }

  void entry(const Entry& e) override {
    std::string item = ".ti 0\n" + entry_head(e, troff_markup) + entry_refs(e, troff_markup) + "\n.br\n";
    if (!e.subs.empty()) {
      item += ".in 4m\n";
      for (const Entry& sub : e.subs) {
        item += ".ti 2m\n" + entry_head(sub, troff_markup) + entry_refs(sub, troff_markup) + "\n.br\n";
      }
      item += ".in 2m\n";
    }
    out_(item);
  }

  void end() override {
    out_(".in \\n[tq*in]u\n"
         ".ad \\n[tq*ad]\n"
         ".hy \\n[tq*hy]\n");
  }

 private:
  TextSink out_;
  int groups_ = 0;
};

}  // namespace

std::unique_ptr<IndexWriter> troff_writer(TextSink out) { return std::make_unique<TroffWriter>(std::move(out)); }

}  // namespace tq
