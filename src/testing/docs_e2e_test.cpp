// The documents' examples and recipes, run as they are written. In the README and every
// file under docs/ (and bench/README.md), a line
//
//   <!-- check: KIND ... -->
//
// marks the fenced block after it:
//   file NAME                 a file the next examples use (an index, .tql, with CR LF,
//                             as talquill writes it; a line "<form feed>" is a form feed)
//   file NAME after COMMAND   the file that COMMAND leaves
//   stdout COMMAND            what COMMAND prints on standard output
//   stderr COMMAND            what it reports on standard error
//   recipe NAME               a shell script that a test below runs on texts of its own
// COMMAND is one of the programs and its words, with status 0. A document's examples run
// in order in one sandbox, with the sample omit file; the manual pages' examples of
// tqprint run the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/pagestr.h"
#include "indexfile/indexline.h"
#include "testing/booktext.h"
#include "testing/merging.h"
#include "testing/omit.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Sandbox;

struct DocBlock {
  std::string where;  // "docs/guide.md:123"
  std::string kind;   // file, stdout, stderr or recipe
  std::string what;   // the rest of the mark
  std::string text;
};

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(TALQUILL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The README, bench/README.md and every Markdown file under docs/, by their names in
// the tree.
std::vector<std::string> documents() {
  std::vector<std::string> out = {"README.md", "bench/README.md"};
  const std::filesystem::path root(TALQUILL_SOURCE_DIR);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "docs")) {
    if (e.path().extension() == ".md") out.push_back(e.path().lexically_relative(root).generic_string());
  }
  std::sort(out.begin() + 2, out.end());
  return out;
}

// The fenced block that starts at lines[i], without the fence's indentation; i is left
// on the closing fence.
std::string fenced_block(const std::vector<std::string>& lines, std::size_t& i) {
  const std::size_t indent = lines[i].find("```");
  std::string text;
  for (++i; i < lines.size() && testing::trimmed(lines[i]) != "```"; ++i) {
    text += lines[i].substr(std::min(indent, lines[i].find_first_not_of(' '))) + "\n";
  }
  return text;
}

// Every marked block of one document.
std::vector<DocBlock> doc_blocks(const std::string& name) {
  std::vector<DocBlock> out;
  const std::vector<std::string> lines = testing::text_lines(source_file(name));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string mark = testing::trimmed(lines[i]);
    if (!mark.starts_with("<!-- check: ") || !mark.ends_with(" -->")) continue;
    const std::string kind_and_rest = mark.substr(12, mark.size() - 16);
    const std::size_t space = std::min(kind_and_rest.find(' '), kind_and_rest.size());
    DocBlock b{name + ":" + std::to_string(i + 1), kind_and_rest.substr(0, space),
               kind_and_rest.substr(std::min(space + 1, kind_and_rest.size())), ""};
    if (++i >= lines.size() || !testing::trimmed(lines[i]).starts_with("```")) {
      ADD_FAILURE() << b.where << ": no fenced block after the mark";
      continue;
    }
    b.text = fenced_block(lines, i);
    out.push_back(b);
  }
  return out;
}

// .\" example: MARK, then the lines between the next .nf and .fi: "FILE", "tqprint ARGS"
// or, ending in "2>&1 >/dev/null", what that reports on standard error.
std::string unescaped(std::string line) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\(aq", "'"}, {"\\('e", "\xc3\xa9"}, {"\\(en", "\xe2\x80\x93"}, {"\\-", "-"}, {"\\e", "\\"}};
  for (const auto& [from, to] : escapes) {
    for (std::size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
  }
  return line;
}

std::vector<DocBlock> manual_blocks(const std::string& name) {
  std::vector<DocBlock> out;
  const std::vector<std::string> lines = testing::text_lines(source_file(name));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(".\\\" example: ")) continue;
    DocBlock b{name + ":" + std::to_string(i + 1), "file", lines[i].substr(13), ""};
    if (b.what.starts_with("tqprint ")) b.kind = "stdout";
    if (b.what.ends_with(" 2>&1 >/dev/null")) {
      b.what.resize(b.what.size() - 16);
      b.kind = "stderr";
    }
    while (i < lines.size() && lines[i] != ".nf") ++i;
    for (++i; i < lines.size() && lines[i] != ".fi"; ++i) b.text += unescaped(lines[i]) + "\n";
    out.push_back(b);
  }
  return out;
}

// A file block's bytes as the file holds them.
std::string file_bytes(const std::string& name, const std::string& text) {
  const std::string line_end = name.ends_with(".tql") ? "\r\n" : "\n";
  std::string out;
  for (const std::string& line : testing::text_lines(text)) out += line == "<form feed>" ? "\f" : line + line_end;
  return out;
}

// COMMAND, a program's name and its words, run in the sandbox.
testing::RunResult run_command(const Sandbox& box, const std::string& command) {
  const std::map<std::string, std::string> programs = {{"talquill", testing::talquill_path()},
                                                       {"tqmerge", testing::tqmerge_path()},
                                                       {"tqprint", testing::tqprint_path()},
                                                       {"tqbook", testing::tqbook_path()}};
  std::istringstream in(command);
  std::string program;
  in >> program;
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  testing::RunOptions opt;
  opt.merge_output = false;
  if (!programs.count(program)) {
    ADD_FAILURE() << command << ": " << program << " is not one of the programs";
    return {};
  }
  opt.program = programs.at(program);
  return box.run(args, opt);
}

void run_example(const Sandbox& box, const DocBlock& b) {
  std::string command = b.what;
  if (b.kind == "file") {
    const std::size_t after = b.what.find(" after ");
    const std::string name = b.what.substr(0, after);
    if (after == std::string::npos) return box.write(name, file_bytes(name, b.text));
    command = b.what.substr(after + 7);
    const testing::RunResult r = run_command(box, command);
    EXPECT_EQ(r.status, 0) << b.where << ": " << command << "\n" << r.err;
    EXPECT_EQ(box.exists(name) ? box.read(name) : "", file_bytes(name, b.text)) << b.where << ": " << name;
    return;
  }
  ASSERT_TRUE(b.kind == "stdout" || b.kind == "stderr") << b.where << ": no such kind of example: " << b.kind;
  const testing::RunResult r = run_command(box, command);
  EXPECT_EQ(r.status, 0) << b.where << ": " << command << "\n" << r.err;
  EXPECT_EQ(b.kind == "stdout" ? r.out : r.err, b.text) << b.where << ": " << command;
}

void run_examples(const std::vector<DocBlock>& blocks) {
  Sandbox box;
  box.write("TALQUILL.OMT", source_file("examples/TALQUILL.OMT"));
  for (const DocBlock& b : blocks) {
    if (b.kind != "recipe") run_example(box, b);
  }
}

TEST(DocsE2E, EveryExampleShowsWhatTheProgramsDo) {
  std::size_t examples = 0;
  for (const std::string& doc : documents()) {
    const std::vector<DocBlock> blocks = doc_blocks(doc);
    examples += blocks.size();
    run_examples(blocks);
  }
  EXPECT_GE(examples, 10u);  // the marks are found at all
  const std::vector<DocBlock> manual = manual_blocks("man/tqprint.1");
  EXPECT_GE(manual.size(), 4u);
  run_examples(manual);
}

// The recipes by name, each written once in all the documents.
std::map<std::string, DocBlock> recipes() {
  std::map<std::string, DocBlock> out;
  for (const std::string& doc : documents()) {
    for (const DocBlock& b : doc_blocks(doc)) {
      if (b.kind != "recipe") continue;
      const auto [at, fresh] = out.emplace(b.what, b);
      EXPECT_TRUE(fresh) << b.where << ": the recipe " << b.what << " is also at " << at->second.where;
    }
  }
  return out;
}

TEST(DocsE2E, EveryRecipeIsRunBelow) {
  std::set<std::string> names;
  for (const auto& [name, block] : recipes()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"ascii", "docx", "encoding", "parts", "pdf", "pdf-book", "start"}));
}

// A recipe as a user runs it in the sandbox: with the programs on the PATH, and home and
// temporary files inside the sandbox.
testing::RunResult run_recipe(const Sandbox& box, const std::string& name) {
  return testing::run_tool(box, "sh", {"-c", "PATH='" + testing::programs_dir({}) + "':\"$PATH\"\n" + recipes()[name].text});
}

TEST(DocsE2E, TheStartGoesFromATextToAPrintedIndex) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the recipe is a POSIX shell script, for the POSIX programs";
  if (const std::string m = testing::missing({"pdflatex"}); !m.empty()) GTEST_SKIP() << m;
  Sandbox box;
  box.write("TALQUILL.OMT", source_file("examples/TALQUILL.OMT"));
  box.write("BOOK.TXT", source_file("examples/SAMPLE.TXT"));
  const testing::RunResult r = run_recipe(box, "start");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("tqprint"), std::string::npos) << r.err;
  const std::string terms = box.read("TERMS.txt");
  EXPECT_NE(terms.find("\n# 2 pages\nHeron: \"Heron\"\n"), std::string::npos) << terms;
  EXPECT_NE(terms.find("\n# 4 pages\nledger\n"), std::string::npos) << terms;
  EXPECT_EQ(terms.find("\nthe\n"), std::string::npos) << terms;  // an omitted word
  EXPECT_NE(box.read("BOOK.tex").find("\\item Heron, 2, 3"), std::string::npos);
  EXPECT_NE(box.read("BOOK.tex").find("\\item ledger, 1\\mbox{--}4"), std::string::npos);
  EXPECT_TRUE(box.read("BOOK.pdf").starts_with("%PDF-"));
}

TEST(DocsE2E, TheEncodingRecipeMakesATextUtf8) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the recipe is a POSIX shell script, for the POSIX programs";
  if (const std::string m = testing::missing({"iconv"}); !m.empty()) GTEST_SKIP() << m;
  Sandbox box;
  box.write("BOOK.TXT", "M\xe4nner und Stra\xdf" "en, \x93" "caf\xe9\x94\n");
  box.write("empty.omt", "");
  const testing::RunResult r = run_recipe(box, "encoding");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(box.read("BOOK.TXT"), "M\xc3\xa4nner und Stra\xc3\x9f" "en, \xe2\x80\x9c" "caf\xc3\xa9\xe2\x80\x9d\n");
  const testing::RunResult book = testing::run_tqbook(box, {"-q", "--omit", "empty.omt", "BOOK.TXT"});
  EXPECT_EQ(book.err, "");
  EXPECT_EQ(box.read("BOOK.tql"), "CAFE                    1\r\nMANNER                  1\r\nSTRASSEN                1\r\nUND                     1\r\n");
}

// The index of pages of plain words (none of them dropped), from page 1: each word once,
// its pages ordered by their page strings.
std::string plain_index(const testing::Pages& pages) {
  std::map<std::string, std::set<std::string>> where;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PageStr page = format_page(static_cast<std::uint16_t>(p + 1));
    std::string word;
    for (const char c : pages[p] + " ") {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      } else if (!word.empty()) {
        word.resize(20, ' ');
        where[word].insert(std::string(page.data(), pnum_len));
        word.clear();
      }
    }
  }
  std::string out;
  for (const auto& [word, at] : where) {
    append_line_start(out, word, *at.begin());
    for (auto it = std::next(at.begin()); it != at.end(); ++it) append_further_page(out, *it);
    out += index_line_end;
  }
  return out;
}

// By hand, in parts merged by tqmerge: on a text that fits one run it gives that run's
// index, and on a text too big for one run the index that the words of its pages call for.
TEST(DocsE2E, TheRecipeOfPartsGivesTheWholeIndex) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the recipe is a POSIX shell script, for the POSIX programs";
  ASSERT_NE(recipes()["parts"].text.find("tqmerge"), std::string::npos);
  std::mt19937 rng(1234);
  const testing::Pages book = testing::random_pages(rng, testing::plain_words, 300, 40);
  {
    Sandbox box;
    testing::write_omit(box);
    const testing::Pages fits(book.begin(), book.begin() + 40);
    const std::string text = testing::join_pages(fits, 0, fits.size());
    const std::string one = testing::index_text(box, "ONE.TXT", text, "one/", 1);
    box.write("BOOK.TXT", text);
    const testing::RunResult r = run_recipe(box, "parts");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(box.exists("pg21.txt"));
    EXPECT_EQ(box.read("BOOK.tql"), box.read(one));
    EXPECT_EQ(plain_index(fits), box.read(one));
  }
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", testing::join_pages(book, 0, book.size()));
  box.mkdir("one");
  const testing::RunResult whole = box.run({"BOOK.TXT", "one/"});
  EXPECT_EQ(whole.status, 2);
  EXPECT_NE(whole.out.find("TOO BIG"), std::string::npos);
  const testing::RunResult r = run_recipe(box, "parts");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(box.exists("idx/pg281.tql"));
  EXPECT_EQ(box.read("BOOK.tql"), plain_index(book));
}

// The recipes for texts that are not ASCII, on the texts recipes_test.sh makes: a case
// skips when a tool it needs is missing.
class TextRecipes : public ::testing::TestWithParam<const char*> {};

TEST_P(TextRecipes, GiveTheIndexOfTheText) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the recipes are POSIX shell scripts";
  Sandbox box;
  for (const auto& [name, block] : recipes()) box.write("recipes/" + name + ".sh", block.text);
  box.mkdir("work");
  const std::string source(TALQUILL_SOURCE_DIR);
  const testing::RunResult r =
      testing::run_tool(box, "bash",
                        {source + "/src/testing/recipes_test.sh", GetParam(), testing::talquill_path(),
                         box.path("recipes"), source + "/man"},
                        "work");
  if (r.status == 77) GTEST_SKIP() << r.out;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(DocsE2E, TextRecipes, ::testing::Values("utf8", "join", "pdf", "docx", "manpage"));

}  // namespace
}  // namespace tq
