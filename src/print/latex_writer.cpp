// LaTeX: the theindex environment of the standard classes, an \item for each entry, a
// \subitem for each sub-entry and a \subsubitem for each of theirs, a bold heading before
// each letter and \indexspace between letters; ready for \input. Standalone, a whole
// document that pdflatex compiles.
#include <algorithm>
#include <iterator>
#include <utility>

#include "print/entry_line.h"
#include "common/utf8.h"
#include "print/writers.h"

namespace tq {

namespace {

// The characters beyond ASCII that pdflatex sets in T1 with Latin Modern (its UTF-8
// input knows no others there: each one stops the run), as first and last of each run,
// found by compiling every character that LaTeX's encodings name.
constexpr std::pair<char32_t, char32_t> latex_ranges[] = {
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165}, {0x0168, 0x017E},
    {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01EB}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5},
    {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD},
    {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31},
    {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C}, {0x2010, 0x2016},
    {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2031}, {0x2039, 0x203B},
    {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E}, {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
    {0x20A6, 0x20A6}, {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117},
    {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A}, {0x27E8, 0x27E9},
    {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
};

// The spaces of General Punctuation, which LaTeX has no character for, written as its
// own spacing of their widths.
struct LatexSpace {
  char32_t cp;
  std::string_view utf8;
  std::string_view latex;
};
constexpr LatexSpace latex_spaces[] = {
    {0x2000, "\xE2\x80\x80", "\\hspace{.5em}"},  // en quad
    {0x2001, "\xE2\x80\x81", "\\hspace{1em}"},  // em quad
    {0x2002, "\xE2\x80\x82", "\\hspace{.5em}"},  // en space
    {0x2003, "\xE2\x80\x83", "\\hspace{1em}"},  // em space
    {0x2004, "\xE2\x80\x84", "\\hspace{.3333em}"},  // three-per-em space
    {0x2005, "\xE2\x80\x85", "\\hspace{.25em}"},  // four-per-em space
    {0x2006, "\xE2\x80\x86", "\\hspace{.1667em}"},  // six-per-em space
    {0x2007, "\xE2\x80\x87", "\\hphantom{0}"},  // figure space, which does not break
    {0x2008, "\xE2\x80\x88", "\\hspace{.2em}"},  // punctuation space
    {0x2009, "\xE2\x80\x89", "\\hspace{.1667em}"},  // thin space
    {0x200A, "\xE2\x80\x8A", "\\hspace{.1em}"},  // hair space
    {0x202F, "\xE2\x80\xAF", "\\,"},  // narrow no-break space: a kern, which does not break
    {0x205F, "\xE2\x81\x9F", "\\hspace{.2222em}"},  // medium mathematical space
};

bool latex_prints(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return true;
  if (std::any_of(std::begin(latex_spaces), std::end(latex_spaces), [&](const LatexSpace& sp) { return sp.cp == cp; })) {
    return true;
  }
  const auto after = std::upper_bound(std::begin(latex_ranges), std::end(latex_ranges), cp,
                                      [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
  return after != std::begin(latex_ranges) && cp <= std::prev(after)->second;
}

// The characters that make a ligature of two (-- an en dash, `` and '' quotes, !` and ?`
// inverted marks, ,, a low quote) are kept apart by an empty group. A text's last
// character meets the comma before its first page.
bool joins_next(char c, char next) {
  return std::string_view("-`',!?").find(c) != std::string_view::npos &&
         std::string_view("-`',").find(next) != std::string_view::npos;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto space = std::find_if(std::begin(latex_spaces), std::end(latex_spaces),
                                    [&](const LatexSpace& sp) { return text.substr(i).starts_with(sp.utf8); });
    if (space != std::end(latex_spaces)) {
      out += space->latex;
      i += space->utf8.size() - 1;
      continue;
    }
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': case '}': case '$': case '&': case '#': case '%': case '_': out += '\\', out += c; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '|': out += "\\textbar{}"; break;
      default:
        out += c;
        if (joins_next(c, i + 1 < text.size() ? text[i + 1] : ',')) out += "{}";
    }
  }
  return out;
}

// A range's dash in a box: TeX may break a line after a dash, but not within a box.
constexpr Markup latex_markup{escaped, "\\mbox{--}", ". \\emph{See} ", ". \\emph{See also} "};

constexpr std::string_view item_commands[] = {"\\item ", "  \\subitem ", "    \\subsubitem "};

constexpr std::string_view preamble =
    "\\documentclass{article}\n"
    "\\usepackage[T1]{fontenc}\n"
    "\\usepackage{lmodern}\n"
    "\\begin{document}\n";

class LatexWriter : public IndexWriter {
 public:
  LatexWriter(TextSink out, bool standalone) : out_(std::move(out)), standalone_(standalone) {}

  void begin(std::span<const std::string>) override {
    std::string start(standalone_ ? preamble : "");
    out_(start + "\\begin{theindex}\n");
  }

  void group(std::string_view heading) override {
    std::string line(groups_++ > 0 ? "\n\\indexspace\n\n\\textbf{" : "\n\\textbf{");
    line += escaped(heading);
    out_(line + "}\\nopagebreak\n");
  }

  void entry(const Entry& e) override {
    items_.clear();
    add(items_, e, 0);
    out_(items_);
  }

  void end() override { out_(standalone_ ? "\n\\end{theindex}\n\\end{document}\n" : "\n\\end{theindex}\n"); }

 private:
  static void add(std::string& items, const Entry& e, std::size_t level) {
    items += item_commands[std::min(level, std::size(item_commands) - 1)];
    append_entry_line(items, e, latex_markup);
    items += '\n';
    for (const Entry& sub : e.subs) add(items, sub, level + 1);
  }

  TextSink out_;
  bool standalone_;
  int groups_ = 0;
  std::string items_;  // an entry's, kept for the next one's
};

}  // namespace

std::optional<char32_t> latex_unprintable(std::string_view text) {
  std::size_t at = 0;
  char32_t cp = 0;
  while (next_code_point(text, at, cp)) {
    if (!latex_prints(cp)) return cp;
  }
  return std::nullopt;
}

std::unique_ptr<IndexWriter> latex_writer(TextSink out, bool standalone) {
  return std::make_unique<LatexWriter>(std::move(out), standalone);
}

}  // namespace tq
