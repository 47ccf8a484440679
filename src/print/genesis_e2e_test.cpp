// A real book: the King James Genesis (Debian's bible-kjv, one chapter a page), indexed
// whole by tqbook, then printed in every format and read by each format's own program.
// Skipped, saying so, without bible-kjv.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/bookparts.h"
#include "testing/booktext.h"
#include "testing/kjv.h"
#include "testing/omit.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::RunResult;
using testing::Sandbox;

// Words every chapter has, left out of the printed index.
constexpr std::string_view common_words =
    "unto shall said that with his him them they thou thee thy her she was were which all\n"
    "have not this from their there came also upon into when then are will took went\n";

// The King James text is indexed once for the suite, and each test prints from that same index
// into files of its own names. A null box_ stands for a machine without the text, and every test
// is then skipped.
class GenesisE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string text = testing::kjv_text("gen1:1-gen50:26");
    // Returning before the sandbox is made leaves box_ null, which is what SetUp looks at.
    if (text.empty()) return;
    box_ = std::make_unique<Sandbox>();
    testing::write_omit(*box_);
    box_->write("genesis.txt", text);
    const RunResult book = testing::run_tqbook(*box_, {"-q", "genesis.txt"});
    ASSERT_EQ(book.status, 0) << book.err;
    ASSERT_TRUE(box_->exists("genesis.tql"));
    // Written only after tqbook has run, so these words can be left out by nothing but the --omit
    // given to tqprint.
    box_->write("common.txt", common_words);
  }
  static void TearDownTestSuite() { box_.reset(); }

  void SetUp() override {
    // A skip in SetUp keeps the test's body from running, so the tests and print can dereference
    // box_ without a check.
    if (!box_) GTEST_SKIP() << "bible-kjv is not installed: no King James text to index";
  }

  // The book printed with its common words left out and forms folded, in a format.
  static RunResult print(const std::vector<std::string>& format) {
    // With an empty format this prints the text format, which the tests of the other formats take
    // as what must be shown.
    std::vector<std::string> args = {"--omit", "common.txt", "--fold"};
    args.insert(args.end(), format.begin(), format.end());
    args.push_back("genesis.tql");
    RunResult r = testing::run_tqprint(*box_, args);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a RunResult cannot do.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }

  static inline std::unique_ptr<Sandbox> box_;
};

TEST_F(GenesisE2E, TheTextIndexHasLettersRangesAndFoldedForms) {
  const testing::PrintedIndex index = testing::printed_index(print({}).out);
  // Every letter but X begins a word of Genesis; Q only in QUARREL and its kin.
  EXPECT_EQ(index.headings.size(), 25u);
  // The count alone would also hold with X present and another letter missing.
  EXPECT_EQ(std::find(index.headings.begin(), index.headings.end(), "X"), index.headings.end());
  EXPECT_GT(index.entries.size(), 2000u);
  // The whole entry is compared, so one page too many or too few in its list fails.
  const auto has = [&](const std::string& e) {
    return std::find(index.entries.begin(), index.entries.end(), e) != index.entries.end();
  };
  // The ark of chapters 6 to 9, Abram until he is named Abraham in chapter 17, and Joseph
  // from his birth: ranges. FLOCKS printed under FLOCK, with the pages of both.
  EXPECT_TRUE(has("ark, 6\xe2\x80\x93" "9"));
  // The bytes are the UTF-8 en dash. The literal is split after it because a hex escape takes in
  // every hex digit that follows: \x9317 would be one escape, too large for a char.
  EXPECT_TRUE(has("abram, 11\xe2\x80\x93" "17"));
  EXPECT_TRUE(has("joseph, 30, 33, 35, 37, 39\xe2\x80\x93" "50"));
  EXPECT_TRUE(has("flock, 4, 13, 21, 24, 26, 27, 29\xe2\x80\x93" "33, 37, 38, 45\xe2\x80\x93" "47, 50"));
  // The comma ends the word, so that only an entry of the form itself counts, not a longer word
  // beginning with it. SONS, for one, has the singular SON and belongs under it.
  for (const char* form : {"flocks", "sons", "wells"}) {
    EXPECT_FALSE(std::any_of(index.entries.begin(), index.entries.end(),
                             [&](const std::string& e) { return e.starts_with(std::string(form) + ","); }))
        << form;
  }
}

TEST_F(GenesisE2E, LatexCompiles) {
  if (const std::string m = testing::missing({"pdflatex"}); !m.empty()) GTEST_SKIP() << m;
  box_->write("genesis.tex", print({"--format", "latex", "--standalone"}).out);
  const RunResult r = testing::run_tool(*box_, "pdflatex", {"-halt-on-error", "-interaction=nonstopmode", "genesis"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The compilation has been asserted by now; only the reading back is skipped.
  if (testing::find_program("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed: the PDF is not read";
  const RunResult text = testing::run_tool(*box_, "pdftotext", {"-raw", "genesis.pdf", "-"});
  testing::expect_typeset(text.out, testing::printed_index(print({}).out), "genesis.pdf");
}

TEST_F(GenesisE2E, HtmlAcceptedAndShown) {
  if (const std::string m = testing::missing({"tidy", "chromium"}); !m.empty()) GTEST_SKIP() << m;
  box_->write("genesis.html", print({"--format", "html", "--standalone"}).out);
  const RunResult tidy = testing::run_tool(*box_, "tidy", {"-errors", "-q", "genesis.html"});
  // tidy exits with 1 for warnings and 2 for errors, so 0 means neither.
  EXPECT_EQ(tidy.status, 0);
  EXPECT_EQ(tidy.err, "");
  const RunResult dom = testing::chromium_dom(*box_, "genesis.html");
  ASSERT_EQ(dom.status, 0) << dom.err;
  std::vector<std::string> lines = testing::html_text_lines(dom.out);
  // binary_search below needs the lines in order; the page's own order is not checked here.
  std::sort(lines.begin(), lines.end());
  const testing::PrintedIndex want = testing::printed_index(print({}).out);
  for (const auto* list : {&want.headings, &want.entries}) {
    for (const std::string& e : *list) EXPECT_TRUE(std::binary_search(lines.begin(), lines.end(), e)) << e;
  }
}

TEST_F(GenesisE2E, DocbookValid) {
  const std::string schema = "/usr/share/xml/docbook/schema/rng/5.0/docbook.rng";
  if (const std::string m = testing::missing({"xmllint"}); !m.empty()) GTEST_SKIP() << m;
  if (::access(schema.c_str(), R_OK) != 0) GTEST_SKIP() << schema << " is not installed (docbook5-xml)";
  box_->write("genesis.xml", print({"--format", "docbook"}).out);
  const RunResult r = testing::run_tool(*box_, "xmllint", {"--noout", "--relaxng", schema, "genesis.xml"});
  EXPECT_EQ(r.status, 0);
  // xmllint gives its verdict on stderr, so an exact match also rules out any warning beside it.
  EXPECT_EQ(r.err, "genesis.xml validates\n");
}

TEST_F(GenesisE2E, TroffCleanAndMarkdownRead) {
  if (const std::string m = testing::missing({"groff", "pandoc"}); !m.empty()) GTEST_SKIP() << m;
  box_->write("genesis.tr", print({"--format", "troff"}).out);
  for (const char* macros : {"-ms", "-mm"}) {
    // -ww turns on all of groff's warnings and -z drops the typeset output. A warning need not
    // change the exit status, so the empty stderr is the stricter check.
    const RunResult r = testing::run_tool(*box_, "groff", {"-ww", "-z", macros, "genesis.tr"});
    EXPECT_EQ(r.status, 0) << macros;
    EXPECT_EQ(r.err, "") << macros;
  }
  box_->write("genesis.md", print({"--format", "markdown"}).out);
  // Without --wrap=none pandoc would break long entries over several lines, and the comparison
  // with the text format would fail.
  const RunResult md = testing::run_tool(*box_, "pandoc", {"-f", "markdown", "-t", "plain", "--wrap=none", "genesis.md"});
  EXPECT_EQ(md.out, testing::printed_index(print({}).out).plain);
}

}  // namespace
}  // namespace tq
