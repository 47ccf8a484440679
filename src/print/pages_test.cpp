// The pages of an entry put together from its words' lines, and printed with ranges.
#include "print/pages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "indexfile/indexline.h"

namespace tq {
namespace {

// The pages shown; one past 9999 is the overflow mark.
EntryPages entry_pages(const std::vector<int>& shown) {
  EntryPages out;
  for (const int p : shown) out.push_back(p > 9999 ? EntryPage{0, true} : EntryPage{p, false});
  return out;
}

std::string text_of(const PrintedPage& page) {
  std::array<char, most_page_chars> chars{};
  return std::string(chars.data(), put_page(page, chars));
}

std::string printed(const std::vector<PageItem>& items) {
  std::string out;
  for (const PageItem& p : items) {
    if (!out.empty()) out += ' ';
    out += text_of(p.first);
    if (p.last.kind != PrintedPage::Kind::none) {
      out += '-';
      out += text_of(p.last);
    }
  }
  return out;
}

TEST(RangeEnd, TheStylesOfTheLastPage) {
  struct Case {
    int first, last;
    const char *expanded, *chicago, *minimal;
  };
  const Case cases[] = {
      {3, 10, "10", "10", "10"},           {71, 72, "72", "72", "2"},
      {96, 117, "117", "117", "117"},      {100, 104, "104", "104", "4"},
      {1100, 1113, "1113", "1113", "13"},  {101, 108, "108", "8", "8"},
      {808, 833, "833", "33", "33"},       {1103, 1104, "1104", "4", "4"},
      {321, 328, "328", "28", "8"},        {110, 115, "115", "15", "5"},        {498, 532, "532", "532", "532"},
      {1087, 1089, "1089", "89", "9"},     {1496, 1500, "1500", "500", "500"},
      {199, 200, "200", "200", "200"},     {9998, 9999, "9999", "99", "9"},
  };
  for (const Case& c : cases) {
    std::vector<int> run;
    for (int p = c.first; p <= c.last; ++p) run.push_back(p);
    const std::pair<RangeStyle, const char*> styles[] = {
        {RangeStyle::expanded, c.expanded}, {RangeStyle::chicago, c.chicago}, {RangeStyle::minimal, c.minimal}};
    for (const auto& [style, end] : styles) {
      std::vector<PageItem> items;
      page_items(entry_pages(run), RangeRules{2, style}, items);
      EXPECT_EQ(printed(items), std::to_string(c.first) + "-" + end) << c.first << "-" << c.last;
    }
  }
}

TEST(PageItems, RunsBecomeRangesOfTheirLength) {
  struct Case {
    std::vector<int> pages;  // in the index's order
    unsigned shortest;
    const char* want;
  };
  const Case cases[] = {
      {{1, 2, 4, 5, 6, 9}, 3, "1 2 4-6 9"},
      {{1, 2, 4, 5, 6, 9}, 2, "1-2 4-6 9"},
      {{1, 2, 4, 5, 6, 9}, 1, "1-2 4-6 9"},  // one page alone is never a range
      {{1, 2, 4, 5, 6, 9}, 0, "1 2 4 5 6 9"},
      {{1, 2, 3, 4}, 5, "1 2 3 4"},
      {{7}, 2, "7"},
      {{}, 3, ""},
      // The index orders pages by their page strings: 8 and 9, then -1 and -2, then 10.
      {{8, 9, -1, -2, -3, 10, 11, 12}, 2, "8-9 -1 -2 -3 10-12"},
      {{0, 1, 2}, 3, "0-2"},
      {{998, 999, 10000, 1000, 1001}, 2, "998-999 **** 1000-1001"},
  };
  for (const Case& c : cases) {
    std::vector<PageItem> items;
    page_items(entry_pages(c.pages), RangeRules{c.shortest, RangeStyle::expanded}, items);
    EXPECT_EQ(printed(items), c.want) << "shortest " << c.shortest;
  }
  std::vector<PageItem> items;
  page_items(entry_pages({321, 322, 323, 324, 325, 326, 327, 328}), RangeRules{3, RangeStyle::chicago}, items);
  EXPECT_EQ(printed(items), "321-28");
}

// Front matter from the text's first page: its pages as Roman numerals counted from it,
// in the book's order and before the Arabic pages.
TEST(PageItems, FrontMatterInRomanNumeralsFirst) {
  struct Case {
    std::vector<int> pages;  // in the index's order
    int from;
    unsigned shortest;
    const char* want;
  };
  const Case cases[] = {
      {{0, 1, 2, 9, -1, -2, -13, 10}, -13, 3, "i xii-xiv 1 2 9 10"},
      {{0, 1, 2, -1, -2, -3}, -13, 0, "xi xii xiii xiv 1 2"},
      {{0, 3, -1, -5, -6, -7}, -7, 2, "i-iii vii-viii 3"},
      {{0, -1, -2}, 1, 2, "0 -1 -2"},          // no front matter: as the index has them
      {{-3, 1, 10000}, -2, 2, "-3 1 ****"},     // below the first page: not the book's front matter
  };
  for (const Case& c : cases) {
    std::vector<PageItem> items;
    RangeRules rules{c.shortest, RangeStyle::chicago};
    rules.front_matter_from = c.from;
    page_items(entry_pages(c.pages), rules, items);
    EXPECT_EQ(printed(items), c.want) << "from " << c.from;
  }
  const std::pair<int, const char*> numerals[] = {{1, "i"},   {4, "iv"},     {9, "ix"},      {14, "xiv"},
                                                  {40, "xl"}, {99, "xcix"},  {444, "cdxliv"}, {1994, "mcmxciv"}};
  for (const auto& [n, want] : numerals) EXPECT_EQ(roman(n), want);
  // The longest a page is written in: page -999 of a front matter from -32768 is
  // xxxi thousand and 770, and 31888 has the most letters of any below.
  EXPECT_EQ(text_of({PrintedPage::Kind::roman, 0, 31888}), std::string(31, 'm') + "dccclxxxviii");
  std::vector<PageItem> items;
  RangeRules rules{3, RangeStyle::expanded};
  rules.front_matter_from = -32768;
  page_items(entry_pages({-999}), rules, items);
  EXPECT_EQ(printed(items), std::string(31, 'm') + "dcclxx");
}

TEST(UnionPages, EveryPageOfTheLinesOnceInTheIndexOrder) {
  const auto line = [](std::string word, std::string_view pages) {
    word.resize(20, ' ');
    return word + " " + std::string(pages);
  };
  struct Case {
    std::vector<std::string> lines;
    const char* want;
  };
  const Case cases[] = {
      {{line("KEEPER", "   1,5,9,64537,9999")}, "1 5 9 -999 9999"},
      {{line("KEEPER", "****")}, "****"},
      // Pages that interleave, and pages apart, taken in either order.
      {{line("KEEPER", "   1,5,9"), line("KEEPERS", "   2,5,65535,****"), line("KEEPERAGE", "  10")},
       "1 2 5 9 -1 10 ****"},
      {{line("KEEPERS", "   7,8"), line("KEEPER", "   1,2"), line("KEEPERAGE", "   3")}, "1 2 3 7 8"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    for (std::string_view v : views) ASSERT_EQ(check_index_line(v).fault, LineFault::none) << v;
    EntryPages pages;
    union_pages(views, pages);
    std::vector<PageItem> items;
    page_items(pages, RangeRules{0, RangeStyle::expanded}, items);
    EXPECT_EQ(printed(items), c.want) << c.lines.front();
  }
}

}  // namespace
}  // namespace tq
