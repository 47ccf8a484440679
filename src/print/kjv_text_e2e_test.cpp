// tqprint reading the King James text itself (Debian's bible-kjv, one chapter a page):
// the same pages as tqbook's index of it, phrases on the chapters an independent count
// finds them in, names with their capitals, and the suggested terms file read back.
// Skipped, saying so, without bible-kjv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/kjv.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::RunResult;
using testing::Sandbox;

// The chapters (pages, from 1) whose words, in small letters with a possessive 's and
// every apostrophe and hyphen taken out, hold the phrase's words one after another: a
// count that shares no code with the programs.
std::set<int> chapters_with(const std::string& text, const std::string& phrase) {
  std::set<int> out;
  std::istringstream chapters(text);
  int page = 0;
  for (std::string chapter; std::getline(chapters, chapter, '\f');) {
    ++page;
    std::string words = " ";
    for (std::size_t i = 0; i < chapter.size(); ++i) {
      const char c = chapter[i];
      const bool possessive_s = c == '\'' && i + 1 < chapter.size() && (chapter[i + 1] | 0x20) == 's' &&
                                (i + 2 == chapter.size() || !std::isalpha(static_cast<unsigned char>(chapter[i + 2])));
      if (possessive_s) {
        ++i;
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        words += static_cast<char>(c | 0x20);
      } else if (c != '\'' && c != '-' && words.back() != ' ') {
        words += ' ';
      }
    }
    if ((words + " ").find(" " + phrase + " ") != std::string::npos) out.insert(page);
  }
  return out;
}

std::string pages_line(const std::string& entry, const std::set<int>& pages) {
  std::string out = entry;
  for (const int p : pages) out += ", " + std::to_string(p);
  return out + "\n";
}

class KjvTextE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    text_ = testing::kjv_text("gen1:1-rev22:21");
    if (text_.empty()) return;
    box_ = std::make_unique<Sandbox>();
    box_->write("kjv.txt", text_);
    box_->write("empty.omt", "");
    box_->write("TALQUILL.OMT", "");  // every word kept by tqprint --text too
    box_->mkdir("tmp");
    const RunResult book = testing::run_tqbook(*box_, {"-q", "--omit", "empty.omt", "kjv.txt"});
    ASSERT_EQ(book.status, 0) << book.err;
  }
  static void TearDownTestSuite() { box_.reset(); }

  void SetUp() override {
    if (!box_) GTEST_SKIP() << "bible-kjv is not installed: no King James text to read";
  }

  // piped: the text read from a pipe, by one reader, where a file is read on all cores.
  static RunResult print(std::vector<std::string> args, bool piped = false) {
    testing::RunOptions opt;
    if (!testing::testing_windows_binary()) opt.env = {"TMPDIR=" + box_->path("tmp")};
    if (piped) opt.wrapper = {"/bin/sh", "-c", "cat kjv.txt | \"$@\"", "sh"};
    args.insert(args.begin(), {"--ranges", "0", "--no-headings", "--max-locators", "0"});
    RunResult r = testing::run_tqprint(*box_, args, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }

  static inline std::string text_;
  static inline std::unique_ptr<Sandbox> box_;
};

TEST_F(KjvTextE2E, EveryWordHasThePagesOfTqbooksIndex) {
  EXPECT_EQ(print({"--case", "lower", "--text", "kjv.txt"}).out, print({"kjv.tql"}).out);
}

TEST_F(KjvTextE2E, PhrasesHaveThePagesTheyAreOn) {
  const std::vector<std::string> phrases = {"holy ghost",         "children of israel", "son of man",
                                            "mount sinai",        "burnt offering",     "king of judah",
                                            "house of the lord",  "jesus christ",       "lord thy god",
                                            "pharaoh",            "aaron",              "valley of the son of hinnom"};
  std::string terms;
  std::string want;
  for (const std::string& p : phrases) terms += p + ": \"" + p + "\"\n";
  // Alternatives and all-of: the pages of either, the pages of both.
  terms += "either: \"mount sinai\" \"holy ghost\"\nboth: \"burnt offering\" & PHARAOH\n";
  box_->write("phrases.txt", terms);
  const RunResult r = print({"--terms", "phrases.txt", "--text", "kjv.txt"});
  std::set<std::string> lines;
  std::istringstream got(r.out);
  for (std::string line; std::getline(got, line);) lines.insert(line + "\n");
  for (const std::string& p : phrases) {
    const std::set<int> pages = chapters_with(text_, p);
    EXPECT_FALSE(pages.empty()) << p;
    EXPECT_TRUE(lines.contains(pages_line(p, pages))) << pages_line(p, pages);
  }
  std::set<int> either = chapters_with(text_, "mount sinai");
  std::set<int> both;
  for (const int p : chapters_with(text_, "holy ghost")) either.insert(p);
  for (const int p : chapters_with(text_, "burnt offering")) {
    if (chapters_with(text_, "pharaoh").contains(p)) both.insert(p);
  }
  EXPECT_TRUE(lines.contains(pages_line("either", either)));
  EXPECT_TRUE(lines.contains(pages_line("both", both)));
}

TEST_F(KjvTextE2E, NamesKeepTheirCapitals) {
  std::string out = "\n";  // every entry after a line end
  out += print({"--text", "kjv.txt"}).out;
  for (const char* name : {"\nAaron, ", "\nGod, ", "\nJerusalem, ", "\nLord, ", "\nMoses, ", "\nriver, ", "\nship, ",
                           "\nbehold, "}) {
    EXPECT_NE(out.find(name), std::string::npos) << name;
  }
  for (const char* small : {"\naaron, ", "\ngod, ", "\nRiver, ", "\nLORD, "}) {
    EXPECT_EQ(out.find(small), std::string::npos) << small;
  }
}

TEST_F(KjvTextE2E, TheSuggestedTermsPrintAsTheyAre) {
  const RunResult s = print({"--suggest", "--text", "kjv.txt"});
  EXPECT_NE(s.out.find("\nMoses: \"Moses\"\n"), std::string::npos);
  EXPECT_NE(s.out.find("\nHoly Ghost: \"Holy Ghost\"\n"), std::string::npos);
  EXPECT_EQ(s.out.find("\nAnd: "), std::string::npos);
  box_->write("suggested.txt", s.out);
  const RunResult r = print({"--terms", "suggested.txt", "--text", "kjv.txt"});
  // An entry for every suggestion: each printed, none left out.
  std::size_t entries = 0;
  std::istringstream suggested(s.out);
  for (std::string line; std::getline(suggested, line);) {
    if (!line.empty() && line[0] != '#') ++entries;
  }
  EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), entries);
  EXPECT_NE(r.out.find("\nHoly Ghost, " + pages_line("", chapters_with(text_, "holy ghost")).substr(2)),
            std::string::npos);
}

// The whole book read on all cores, a range of it for each, prints what one reader of it
// from a pipe prints, byte for byte: the suggested terms, and their pages.
TEST_F(KjvTextE2E, ReadOnAllCoresItPrintsWhatOneReaderPrints) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "a pipe as the text is a POSIX test";
  const std::string suggested = print({"--suggest", "--text", "kjv.txt"}).out;
  std::string piped = print({"--suggest", "--text", "/dev/stdin"}, true).out;
  // The head names the text as given, twice.
  for (std::size_t at; (at = piped.find("/dev/stdin")) < piped.find("\n\n");) piped.replace(at, 10, "kjv.txt");
  EXPECT_EQ(piped, suggested);
  box_->write("suggested.txt", suggested);
  const std::vector<std::string> terms = {"--terms", "suggested.txt", "--text"};
  std::vector<std::string> args = terms;
  args.push_back("kjv.txt");
  std::vector<std::string> from_pipe = terms;
  from_pipe.push_back("/dev/stdin");
  EXPECT_EQ(print(from_pipe, true).out, print(args).out);
}

}  // namespace
}  // namespace tq
