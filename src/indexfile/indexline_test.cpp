// Index lines read back: what is accepted, the page strings it gives, what is refused.
#include "indexfile/indexline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "indexfile/indexline.h"

namespace tq {
namespace {

std::string word20(std::string w) {
  w.resize(word_len, ' ');
  return w;
}

std::vector<std::string> pages_of(std::string_view line) {
  std::vector<std::string> out;
  for (PageCursor p(line); !p.done(); p.next()) out.emplace_back(p.page());
  return out;
}

TEST(IndexLine, AcceptedLinesGiveTheirPageStrings) {
  struct Case {
    std::string line;  // without its line end
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {word20("SHOULD") + "   12,15,100", {"  12", "  15", " 100"}},
      {word20("ABCDEFGHIJKLMNOPQRST") + "    3", {"   3"}},
      {word20("ZED") + "    0,7,9999", {"   0", "   7", "9999"}},
      // Negative pages sort by their characters and come back from their 16-bit values.
      {word20("EVE") + "    9,65531,10", {"   9", "  -5", "  10"}},
      {word20("EVE") + "  -99,64537", {" -99", "-999"}},
      {word20("OVER") + "   12,****,1000", {"  12", "****", "1000"}},
      {word20("OVER") + " ****,1000", {"****", "1000"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_index_line(c.line).fault, LineFault::none) << c.line;
    EXPECT_EQ(pages_of(c.line), c.pages) << c.line;
  }
}

TEST(IndexLine, RefusedLinesNameTheFaultAndItsColumn) {
  struct Case {
    std::string line;
    LineFault fault;
    std::size_t column;
  };
  const std::string cat = word20("CAT");
  const Case cases[] = {
      {"", LineFault::too_short, 1},
      {"CAT", LineFault::too_short, 4},
      {"Cat", LineFault::word_field, 2},  // text or binary bytes show in the word field first
      {cat + " ", LineFault::too_short, 22},
      {cat + "  1", LineFault::too_short, 24},
      {word20("Cat") + "    1", LineFault::word_field, 2},
      {word20("CAT DOG") + "    1", LineFault::word_field, 5},
      {word20("") + "    1", LineFault::word_field, 1},
      {word20("CAT9") + "    1", LineFault::word_field, 4},
      {std::string("CAT\0", 4) + std::string(16, ' ') + "    1", LineFault::word_field, 4},
      {"ABCDEFGHIJKLMNOPQRSTU   1", LineFault::no_blank, 21},
      {cat + "\t   1", LineFault::no_blank, 21},
      {cat + "  012", LineFault::first_page, 22},
      {cat + "   -0", LineFault::first_page, 22},
      {cat + " 12  ", LineFault::first_page, 22},
      {cat + "  1 2", LineFault::first_page, 22},
      {cat + "  +12", LineFault::first_page, 22},
      {cat + " ***", LineFault::too_short, 25},
      {cat + " ****5", LineFault::no_comma, 26},
      {cat + "    1 ", LineFault::no_comma, 26},
      {cat + "    1;2", LineFault::no_comma, 26},
      {cat + "    1,", LineFault::further_page, 27},
      {cat + "    1,,2", LineFault::further_page, 27},
      {cat + "    1,02", LineFault::further_page, 27},
      {cat + "    1,-5", LineFault::further_page, 27},
      {cat + "    1, 5", LineFault::further_page, 27},
      {cat + "    1,10000", LineFault::further_page, 27},  // the writer prints ****
      {cat + "    1,64536", LineFault::further_page, 27},  // -1000: **** too
      {cat + "    1,65536", LineFault::further_page, 27},
      {cat + "    1,123456", LineFault::further_page, 27},
      {cat + "    1,***", LineFault::further_page, 27},
      {cat + "    1,3,x", LineFault::further_page, 29},
      {cat + "    5,3", LineFault::page_order, 27},
      {cat + "    5,5", LineFault::page_order, 27},
      {cat + "   10,65531", LineFault::page_order, 27},  // -5 comes before 10
      {cat + " ****,12", LineFault::page_order, 27},      // "  12" comes before "****"
      {cat + " 1000,****", LineFault::page_order, 27},
  };
  for (const auto& c : cases) {
    const LineCheck got = check_index_line(c.line);
    EXPECT_EQ(got.fault, c.fault) << "[" << c.line << "]";
    EXPECT_EQ(got.column, c.column) << "[" << c.line << "]";
    EXPECT_FALSE(fault_text(c.fault).empty());
  }
}

// Every 16-bit page number: its page string read back from the first-page field and
// from the number the writer prints for it as a further page.
TEST(IndexLine, EveryPageStringComesBackFromWhatTheWriterPrints) {
  for (unsigned v = 0; v <= UINT16_MAX; ++v) {
    const PageStr page = format_page(static_cast<std::uint16_t>(v));
    const std::string_view ps(page.data(), pnum_len);
    const auto first = first_page_string(ps);
    ASSERT_TRUE(first) << v;
    EXPECT_EQ(std::string_view(first->data(), pnum_len), ps);
    std::string printed;
    append_further_page(printed, ps);
    const auto further = further_page_string(std::string_view(printed).substr(1));
    ASSERT_TRUE(further) << v;
    EXPECT_EQ(std::string_view(further->data(), pnum_len), ps);
  }
}

// A word on every page there is: the longest line a run can write passes, and no line
// longer than longest_index_line() does.
TEST(IndexLine, TheLongestLineARunCanWrite) {
  std::set<std::string> all;
  for (unsigned v = 0; v <= UINT16_MAX; ++v) {
    all.insert(std::string(format_page(static_cast<std::uint16_t>(v)).data(), pnum_len));
  }
  std::string line;
  append_line_start(line, word20("EVERYWHERE"), *all.begin());
  for (auto it = std::next(all.begin()); it != all.end(); ++it) append_further_page(line, *it);
  EXPECT_EQ(check_index_line(line).fault, LineFault::none);
  EXPECT_EQ(pages_of(line).size(), all.size());
  EXPECT_LE(line.size(), longest_index_line());
  const std::string longer = line + std::string(longest_index_line() - line.size() + 1, '0');
  EXPECT_EQ(check_index_line(longer).fault, LineFault::too_long);
}

}  // namespace
}  // namespace tq
