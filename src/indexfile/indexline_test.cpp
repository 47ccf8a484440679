// Index lines read back: what is accepted, the page strings it gives, what is refused.
#include "indexfile/indexline.h"
#include "indexfile/indexline_plain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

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

// The fast check on lines the writer makes and on those lines with bytes changed, put
// in or taken out: every line gets the plain check's fault and column.
TEST(IndexLine, TheFastCheckAgreesWithThePlainCheck) {
  std::mt19937 rng(20261226);
  std::vector<PageStr> all;
  for (unsigned v = 0; v <= UINT16_MAX; ++v) all.push_back(format_page(static_cast<std::uint16_t>(v)));
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  static constexpr char odd[] = {'0', '1', '5', '9', ',', ' ', '*', '-', 'A', 'z', '\0', '\r'};
  std::uniform_int_distribution<std::size_t> page(0, all.size() - 1);
  std::uniform_int_distribution<std::size_t> count(1, 12);
  std::uniform_int_distribution<int> edit(0, 5);
  for (int round = 0; round < 40000; ++round) {
    std::set<std::size_t> picked;
    for (std::size_t n = count(rng); n > 0; --n) picked.insert(page(rng));
    std::string line;
    for (const std::size_t p : picked) {
      const std::string_view ps(all[p].data(), pnum_len);
      if (line.empty()) {
        append_line_start(line, word20(round % 2 ? "LANTERN" : "ABCDEFGHIJKLMNOPQRST"), ps);
      } else {
        append_further_page(line, ps);
      }
    }
    ASSERT_EQ(check_index_line(line).fault, LineFault::none) << line;
    const int edits = edit(rng);  // none for a sixth of the lines
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(rng);
      const char c = odd[std::uniform_int_distribution<std::size_t>(0, sizeof odd - 1)(rng)];
      const std::size_t comma = line.find(',', at);
      switch (e % 4) {
        case 0: line[at] = c; break;
        case 1: line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 2: line.erase(at, 1); break;
        default:  // a page given twice
          if (comma != std::string::npos) line.insert(comma, line.substr(comma, line.find(',', comma + 1) - comma));
      }
    }
    const LineCheck fast = check_index_line(line);
    const LineCheck plain = check_index_line_by_conversion(line);
    ASSERT_EQ(fast.fault, plain.fault) << "[" << line << "]";
    ASSERT_EQ(fast.column, plain.column) << "[" << line << "]";
  }
}

}  // namespace
}  // namespace tq
