// The README's recipe for indexing a whole book, run as it is written there: on a text
// that fits one run it gives that run's index, and on a text too big for one run the
// index that the words of its pages call for.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "common/pagestr.h"
#include "indexfile/indexline.h"
#include "testing/booktext.h"
#include "testing/merging.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::join_pages;
using testing::Pages;
using testing::Sandbox;

// The first sh block of the README's section.
std::string readme_recipe() {
  std::ifstream f(std::string(TALQUILL_SOURCE_DIR) + "/docs/guide.md", std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  const std::string readme = s.str();
  const std::size_t section = readme.find("\n## Indexing a whole book\n");
  const std::size_t open = readme.find("```sh\n", section);
  const std::size_t close = readme.find("\n```\n", open);
  if (section == std::string::npos || open == std::string::npos || close == std::string::npos) return "";
  return readme.substr(open + 6, close + 1 - open - 6);
}

// In the sandbox, with both programs on the PATH, as a user would run it.
testing::RunResult run_recipe(const Sandbox& box) {
  testing::RunOptions opt;
  opt.program = "/bin/sh";
  return box.run({"-c", "PATH='" + testing::programs_dir(opt) + "':\"$PATH\"\n" + readme_recipe()}, opt);
}

// The index of pages of plain words (none of them dropped), from page 1: each word once,
// its pages ordered by their page strings.
std::string plain_index(const Pages& pages) {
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

TEST(WholeBookE2E, TheReadmeRecipe) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the recipe is a POSIX shell script, for the POSIX programs";
  ASSERT_NE(readme_recipe().find("tqmerge"), std::string::npos);
  std::mt19937 rng(1234);
  const Pages book = testing::random_pages(rng, testing::plain_words, 300, 40);

  // A text that fits: the recipe, which splits it in two, gives the index of one run,
  // and so does the model of the index the other case is held against.
  {
    Sandbox box;
    testing::write_omit(box);
    const Pages fits(book.begin(), book.begin() + 40);
    const std::string one = testing::index_text(box, "ONE.TXT", join_pages(fits, 0, fits.size()), "one/", 1);
    box.write("BOOK.TXT", join_pages(fits, 0, fits.size()));
    const auto r = run_recipe(box);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(box.exists("pg21.txt"));
    EXPECT_EQ(box.read("BOOK.tql"), box.read(one));
    EXPECT_EQ(plain_index(fits), box.read(one));
  }

  // The whole book is too big for one run; the recipe indexes it in 15 parts.
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", join_pages(book, 0, book.size()));
  box.mkdir("one");
  const auto whole = box.run({"BOOK.TXT", "one/"});
  EXPECT_EQ(whole.status, 2);
  EXPECT_NE(whole.out.find("TOO BIG"), std::string::npos);
  const auto r = run_recipe(box);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(box.exists("idx/pg281.tql"));
  EXPECT_EQ(box.read("BOOK.tql"), plain_index(book));
}

}  // namespace
}  // namespace tq
