// One word's lines from several runs merged into one line.
#include "indexfile/merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexfile/indexline.h"

namespace tq {
namespace {

std::string line(std::string word, std::string_view pages) {
  word.resize(20, ' ');
  return word + " " + std::string(pages);
}

TEST(MergeWordLines, EveryPageOnceInPageStringOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;  // each input line's first page field and further pages
    std::string want;
  };
  const Case cases[] = {
      {"one line stays as it is", {"   3,7,12"}, "   3,7,12"},
      {"parts one after the other", {"  41,42", "   1,2,40"}, "   1,2,40,41,42"},
      {"interleaved", {"   2,4,6", "   1,3,5,7"}, "   1,2,3,4,5,6,7"},
      {"a page in both once", {"   5,9", "   5,6", "   9"}, "   5,6,9"},
      {"first page from a later line", {" 100,200", "  12,15"}, "  12,15,100,200"},
      // Byte order of page strings: one-digit pages, then -5, then 10; **** before 1000.
      {"negative pages", {"  10", "   3", "  -5"}, "   3,65531,10"},
      {"three-digit negative last", {"  -5,12", " -99"}, "  -5,12,65437"},
      {"overflow mark once", {"  12,****", "****,1000", "  99,****"}, "  12,99,****,1000"},
      {"overflow mark first", {"****", "1000,2000"}, "****,1000,2000"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& p : c.pages) lines.push_back(line("WORD", p));
    std::vector<std::string_view> views(lines.begin(), lines.end());
    for (std::string_view v : views) ASSERT_EQ(check_index_line(v).fault, LineFault::none) << v;
    std::string out;
    merge_word_lines(views, out);
    EXPECT_EQ(out, line("WORD", c.want) + "\r\n") << c.what;
  }
}

}  // namespace
}  // namespace tq
