// Every format read by the program that consumes it: pdflatex compiles the LaTeX, tidy
// accepts the HTML and chromium shows every heading and entry of the page, xmllint finds
// the DocBook valid, groff formats the troff without a warning, pandoc reads the
// Markdown into the same headings and lists. Each on the small book, both as the writer's
// terms (sub-entries, cross-references, accents, and every character a format treats
// specially) and as the index's own words without headings. A test is skipped, saying
// so, when its program is not installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/writers.h"
#include "testing/lighthouse.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::PrintedIndex;
using testing::RunResult;
using testing::Sandbox;

struct Variant {
  const char* what;
  std::vector<std::string> options;
  bool headings;
};

const Variant variants[] = {
    {"terms", {"--terms", "terms.txt"}, true},
    {"words", {"--fold", "--no-headings", "--case", "capital"}, false},
};

class PrintFormatsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    index_ = testing::index_lighthouse(box_);
    box_.write("terms.txt", testing::lighthouse_terms);
  }

  RunResult print(const Variant& v, const std::vector<std::string>& more) const {
    std::vector<std::string> args = v.options;
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(index_);
    const RunResult r = testing::run_tqprint(box_, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  // What the text format prints of the variant: what every other format must show.
  PrintedIndex expected(const Variant& v) const { return testing::printed_index(print(v, {}).out, v.headings); }

  // The variant in a format, written to a file of the sandbox.
  void print_to(const Variant& v, const std::vector<std::string>& format, const std::string& file) const {
    box_.write(file, print(v, format).out);
  }

  Sandbox box_;
  std::string index_;
};

TEST_F(PrintFormatsE2E, LatexCompilesStandaloneAndAsAPart) {
  if (const std::string m = testing::missing({"pdflatex"}); !m.empty()) GTEST_SKIP() << m;
  const bool read_back = !testing::find_program("pdftotext").empty();
  for (const Variant& v : variants) {
    print_to(v, {"--format", "latex", "--standalone"}, "whole.tex");
    print_to(v, {"--format=latex"}, "part.tex");
    box_.write("book.tex", "\\documentclass{article}\n\\begin{document}\nThe book.\n\\input{part}\n\\end{document}\n");
    for (const char* doc : {"whole", "book"}) {
      const RunResult r = testing::run_tool(box_, "pdflatex", {"-halt-on-error", "-interaction=nonstopmode", doc});
      ASSERT_EQ(r.status, 0) << v.what << ", " << doc << ":\n" << r.out;
      if (!read_back) continue;
      const RunResult text = testing::run_tool(box_, "pdftotext", {"-raw", std::string(doc) + ".pdf", "-"});
      ASSERT_EQ(text.status, 0) << text.err;
      // In a document of the standard fonts alone, an accented letter is a letter and an
      // accent over it, and a < that is not written as a sign is an inverted !.
      testing::expect_typeset(text.out, expected(v), std::string(v.what) + ", " + doc + ".pdf",
                              std::string_view(doc) == "book");
    }
  }
  if (!read_back) GTEST_SKIP() << "pdftotext is not installed: the PDF's text is not read back";
}

// UTF-8 of one code point.
std::string utf8(char32_t cp) {
  const auto cont = [](char32_t v) { return static_cast<char>(0x80 | (v & 0x3F)); };
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  if (cp < 0x800) return {static_cast<char>(0xC0 | cp >> 6), cont(cp)};
  if (cp < 0x10000) return {static_cast<char>(0xE0 | cp >> 12), cont(cp >> 6), cont(cp)};
  return {static_cast<char>(0xF0 | cp >> 18), cont(cp >> 12), cont(cp >> 6), cont(cp)};
}

// Every character beyond ASCII that the LaTeX format takes, in entries of 16, set by
// pdflatex with no character missing, standalone and as a part of a document with the
// packages the manual names; the characters it cannot set are refused before it writes.
TEST_F(PrintFormatsE2E, LatexSetsEveryCharacterItTakes) {
  if (const std::string m = testing::missing({"pdflatex", "pdftotext"}); !m.empty()) GTEST_SKIP() << m;
  std::string terms = "Hello,: KEEPER\n";
  std::string line;
  for (char32_t cp = 0xA0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (latex_unprintable(utf8(cp))) continue;
    line += utf8(cp);
    if (line.size() >= 32) terms += "x" + line + "x: LEDGER\n", line.clear();
  }
  terms += "x" + line + "x: LEDGER\n";
  box_.write("all.txt", terms);
  const Variant all{"all", {"--terms", "all.txt"}, true};
  print_to(all, {"--format", "latex", "--standalone"}, "whole.tex");
  print_to(all, {"--format=latex"}, "part.tex");
  box_.write("book.tex", "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{lmodern}\n"
                         "\\begin{document}\n\\input{part}\n\\end{document}\n");
  for (const char* doc : {"whole", "book"}) {
    const RunResult r = testing::run_tool(box_, "pdflatex", {"-halt-on-error", "-interaction=nonstopmode", doc});
    ASSERT_EQ(r.status, 0) << doc << ":\n" << r.out;
    EXPECT_EQ(box_.read(std::string(doc) + ".log").find("Missing character"), std::string::npos) << doc;
    const RunResult text = testing::run_tool(box_, "pdftotext", {"-raw", std::string(doc) + ".pdf", "-"});
    // Not the low quote of T1's ,, ligature.
    EXPECT_NE(text.out.find("Hello,, 1"), std::string::npos) << doc << ":\n" << text.out;
  }
  const std::string refused[] = {"\u0126", "\u0127", "\u0138", "\u013F", "\u0140", "\u0149", "\u0166",
                                 "\u0167", "\u017F", "\u200B", "\u2028", "\u0301", "\u4E2D"};
  for (const std::string& c : refused) {
    box_.write("one.txt", "keeper\nA" + c + ": LEDGER\n");
    const RunResult r = testing::run_tqprint(box_, {"--format", "latex", "--terms", "one.txt", index_});
    EXPECT_EQ(r.status, 1) << c;
    EXPECT_EQ(r.out, "") << c;
    EXPECT_TRUE(r.err.starts_with("tqprint: one.txt:2: A" + c + ": U+")) << r.err;
    EXPECT_NE(r.err.find(" cannot be set in LaTeX with T1 and Latin Modern"), std::string::npos) << r.err;
  }
  // A word the text spells with such a letter is printed as the index has it.
  box_.write("spelled.txt", "The \u0127arbour keeper.\nLong \u017Ftreet.\n");
  box_.mkdir("tmp");
  testing::RunOptions in_box;
  in_box.env = {"TMPDIR=" + box_.path("tmp")};  // the text's own index is made there
  const RunResult spelled = testing::run_tqprint(
      box_, {"--text", "spelled.txt", "--format", "latex", "--standalone", "--no-headings"}, in_box);
  ASSERT_EQ(spelled.status, 0) << spelled.err;
  EXPECT_NE(spelled.out.find("\\item harbour, 1\n\\item keeper, 1\n\\item long, 1\n\\item street, 1\n"),
            std::string::npos)
      << spelled.out;
  box_.write("spelled.tex", spelled.out);
  const RunResult r = testing::run_tool(box_, "pdflatex", {"-halt-on-error", "-interaction=nonstopmode", "spelled"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(PrintFormatsE2E, HtmlAcceptedByTidy) {
  if (const std::string m = testing::missing({"tidy"}); !m.empty()) GTEST_SKIP() << m;
  for (const Variant& v : variants) {
    print_to(v, {"--format", "html", "--standalone"}, "page.html");
    print_to(v, {"--format", "html"}, "part.html");
    box_.write("book.html", "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>The book</title>\n"
                            "</head>\n<body>\n" + box_.read("part.html") + "</body>\n</html>\n");
    for (const char* page : {"page.html", "book.html"}) {
      const RunResult r = testing::run_tool(box_, "tidy", {"-errors", "-q", page});
      EXPECT_EQ(r.status, 0) << v.what << ", " << page;
      EXPECT_EQ(r.err, "") << v.what << ", " << page;
    }
    // Alone, the part draws only what any part of a page draws.
    const RunResult r = testing::run_tool(box_, "tidy", {"-errors", "-q", "part.html"});
    EXPECT_LT(r.status, 2) << v.what;
    for (const std::string& line : testing::text_lines(r.err)) {
      const bool of_a_part = line.ends_with("missing <!DOCTYPE> declaration") ||
                             line.ends_with("inserting implicit <body>") ||
                             line.ends_with("inserting missing 'title' element");
      EXPECT_TRUE(of_a_part) << v.what << ": " << line;
    }
  }
}

TEST_F(PrintFormatsE2E, HtmlPageShownByChromium) {
  if (const std::string m = testing::missing({"chromium"}); !m.empty()) GTEST_SKIP() << m;
  for (const Variant& v : variants) {
    print_to(v, {"--format", "html", "--standalone"}, "page.html");
    const RunResult r = testing::chromium_dom(box_, "page.html");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = testing::html_text_lines(r.out);
    const PrintedIndex want = expected(v);
    for (const std::string& h : want.headings) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), h), lines.end()) << v.what << ": no heading " << h;
      EXPECT_NE(r.out.find("<a href=\"#index-" + (h == "#" ? std::string("other") : h) + "\">"), std::string::npos)
          << v.what << ": no link to " << h;
    }
    for (const std::string& e : want.entries) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << v.what << ": no entry " << e;
    }
  }
}

TEST_F(PrintFormatsE2E, DocbookValidAgainstTheSchema) {
  const std::string schema = "/usr/share/xml/docbook/schema/rng/5.0/docbook.rng";
  if (const std::string m = testing::missing({"xmllint"}); !m.empty()) GTEST_SKIP() << m;
  if (::access(schema.c_str(), R_OK) != 0) {
    GTEST_SKIP() << schema << " is not installed (docbook5-xml)";
  }
  for (const Variant& v : variants) {
    print_to(v, {"--format", "docbook"}, "index.xml");
    const RunResult r = testing::run_tool(box_, "xmllint", {"--noout", "--relaxng", schema, "index.xml"});
    EXPECT_EQ(r.status, 0) << v.what << ": " << r.err;
    EXPECT_EQ(r.err, "index.xml validates\n") << v.what;
  }
}

TEST_F(PrintFormatsE2E, TroffCleanUnderGroff) {
  if (const std::string m = testing::missing({"groff"}); !m.empty()) GTEST_SKIP() << m;
  for (const Variant& v : variants) {
    print_to(v, {"--format", "troff"}, "index.tr");
    for (const char* macros : {"-ms", "-mm"}) {
      const RunResult r = testing::run_tool(box_, "groff", {"-ww", "-z", macros, "index.tr"});
      EXPECT_EQ(r.status, 0) << v.what << " " << macros;
      EXPECT_EQ(r.err, "") << v.what << " " << macros;
      const RunResult page = testing::run_tool(box_, "groff", {"-ww", macros, "-Tutf8", "-P-cbou", "index.tr"});
      EXPECT_EQ(page.err, "") << v.what << " " << macros;
      testing::expect_typeset(page.out, expected(v), std::string(v.what) + " " + macros);
    }
  }
}

TEST_F(PrintFormatsE2E, MarkdownReadBackByPandoc) {
  if (const std::string m = testing::missing({"pandoc"}); !m.empty()) GTEST_SKIP() << m;
  for (const Variant& v : variants) {
    print_to(v, {"--format", "markdown"}, "index.md");
    for (const char* reader : {"markdown", "commonmark"}) {
      const RunResult r = testing::run_tool(box_, "pandoc", {"-f", reader, "-t", "plain", "--wrap=none", "index.md"});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, expected(v).plain) << v.what << ", read as " << reader;
    }
  }
}

}  // namespace
}  // namespace tq
