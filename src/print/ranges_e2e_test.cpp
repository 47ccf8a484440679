// Page ranges as printed: on random indexes, for every style and every shortest run,
// the ranges read back give exactly the pages of the index, in its order, and a range is
// made of every run long enough and of nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/pagestr.h"
#include "testing/lines.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Sandbox;

struct Item {
  std::string first;
  std::string last;  // as printed, maybe abbreviated; empty for one page
};

std::vector<Item> items_of(const std::string& list) {
  std::vector<Item> out;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find(", ", at), list.size());
    const std::string item = list.substr(at, end - at);
    const std::size_t dash = item.find("\xe2\x80\x93");
    out.push_back(dash == std::string::npos ? Item{item, ""} : Item{item.substr(0, dash), item.substr(dash + 3)});
    at = end + 2;
  }
  return out;
}

// The last page of a range whose end is printed with its leading digits left out.
int range_last(const std::string& first, const std::string& last) {
  if (last.size() >= first.size()) return std::stoi(last);
  return std::stoi(first.substr(0, first.size() - last.size()) + last);
}

bool numeric(const std::string& page) { return page != "****"; }

TEST(PageRangesE2E, RangesReadBackAsTheIndexPages) {
  std::mt19937 rng(20261228);
  const char* styles[] = {"expanded", "chicago", "minimal"};
  for (int round = 0; round < 4; ++round) {
    // Words with runs of pages of every length, negative pages and pages past 9999; the
    // words ascend as the index has them.
    std::vector<std::string> words;
    std::vector<std::vector<std::string>> want;  // each word's pages as printed, in the index's order
    std::string file;
    for (int w = 0; w < 60; ++w) {
      std::set<std::string> strings;  // page strings, in the index's order
      int page = std::uniform_int_distribution<int>(-30, 1200)(rng) * (rng() % 8 == 0 ? 9 : 1);
      for (int runs = std::uniform_int_distribution<int>(1, 8)(rng); runs > 0; --runs) {
        for (int n = std::uniform_int_distribution<int>(1, 7)(rng); n > 0; --n) {
          strings.insert(std::string(format_page(static_cast<std::uint16_t>(page++)).data(), 4));
        }
        page += std::uniform_int_distribution<int>(1, 120)(rng);
      }
      std::string word = "W";
      word += static_cast<char>('A' + w / 26);
      word += static_cast<char>('A' + w % 26);
      std::vector<std::string> pages;
      std::string more;
      for (const std::string& s : strings) {
        const std::string shown = s.substr(s.find_first_not_of(' '));
        if (!pages.empty()) {
          more += ',';
          more += shown == "****" || shown[0] != '-' ? shown : std::to_string(65536 + std::stoi(shown));
        }
        pages.push_back(shown);
      }
      std::string line = testing::index_line(word, 0, more);
      line.replace(21, 4, *strings.begin());
      file += line;
      words.push_back(word);
      want.push_back(pages);
    }
    Sandbox box;
    box.write("book.tql", file);
    for (const char* style : styles) {
      for (const unsigned shortest : {0u, 1u, 2u, 3u, 5u}) {
        const auto r = testing::run_tqprint(box, {"--no-headings", "--range-style", style, "--ranges",
                                                  std::to_string(shortest), "book.tql"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = testing::text_lines(r.out);
        ASSERT_EQ(lines.size(), words.size());
        for (std::size_t n = 0; n < lines.size(); ++n) {
          const std::vector<std::string>& pages = want[n];
          const std::string what = std::string(style) + " " + std::to_string(shortest) + ": " + lines[n];
          std::vector<std::string> read_back;
          std::size_t run_of_singles = 0;  // consecutive single pages, each one more than the one before
          for (const Item& item : items_of(lines[n].substr(lines[n].find(", ") + 2))) {
            if (item.last.empty()) {
              const bool follows = !read_back.empty() && numeric(read_back.back()) && numeric(item.first) &&
                                   std::stoi(item.first) == std::stoi(read_back.back()) + 1;
              run_of_singles = follows ? run_of_singles + 1 : 1;
              EXPECT_TRUE(shortest == 0 || run_of_singles < std::max(shortest, 2u)) << "a run left as pages: " << what;
              read_back.push_back(item.first);
              continue;
            }
            EXPECT_GT(shortest, 0u) << what;
            const int first = std::stoi(item.first);
            const int last = range_last(item.first, item.last);
            EXPECT_GE(static_cast<unsigned>(last - first + 1), std::max(shortest, 2u)) << what;
            EXPECT_FALSE(!read_back.empty() && numeric(read_back.back()) && std::stoi(read_back.back()) == first - 1)
                << "a range that could start earlier: " << what;
            for (int p = first; p <= last; ++p) read_back.push_back(std::to_string(p));
            run_of_singles = 0;
          }
          EXPECT_EQ(read_back, pages) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tq
