// LaTeX: the theindex environment of the standard classes, an \item for each entry, a
// \subitem for each sub-entry and a \subsubitem for each of theirs, a bold heading before
// each letter and \indexspace between letters; ready for \input. Standalone, a whole
// document that pdflatex compiles.
#include <algorithm>
#include <iterator>

#include "print/entry_line.h"
#include "print/writers.h"

namespace tq {

namespace {

// The characters that make a ligature of two (-- an en dash, `` and '' quotes, !` and ?`
// inverted marks, ,, a low quote) are kept apart by an empty group.
bool joins_next(char c, char next) {
  return std::string_view("-`',!?").find(c) != std::string_view::npos &&
         std::string_view("-`',").find(next) != std::string_view::npos;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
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
        if (i + 1 < text.size() && joins_next(c, text[i + 1])) out += "{}";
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
    std::string items;
    add(items, e, 0);
    out_(items);
  }

  void end() override { out_(standalone_ ? "\n\\end{theindex}\n\\end{document}\n" : "\n\\end{theindex}\n"); }

 private:
  static void add(std::string& items, const Entry& e, std::size_t level) {
    items += std::string(item_commands[std::min(level, std::size(item_commands) - 1)]) + entry_head(e, latex_markup) + entry_refs(e, latex_markup) + "\n";
    for (const Entry& sub : e.subs) add(items, sub, level + 1);
  }

  TextSink out_;
  bool standalone_;
  int groups_ = 0;
};

}  // namespace

std::unique_ptr<IndexWriter> latex_writer(TextSink out, bool standalone) {
  return std::make_unique<LatexWriter>(std::move(out), standalone);
}

}  // namespace tq
