// Indexing a text in parts: the parts' indexes merged are byte for byte the index of
// one run over the whole text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/booktext.h"
#include "testing/merging.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_text;
using testing::join_pages;
using testing::Pages;
using testing::run_tqmerge;
using testing::Sandbox;

// Indexes the pages whole and as parts that start at the given pages, merges the parts'
// indexes in the order given and expects the whole text's index; the inputs stay.
void expect_parts_merge_to_whole(const Pages& pages, long first, const std::vector<std::size_t>& starts,
                                 const std::vector<std::size_t>& order) {
  Sandbox box;
  testing::write_omit(box);
  const std::string whole = index_text(box, "whole.txt", join_pages(pages, 0, pages.size()), "one/", first);
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : pages.size();
    std::string name = "p";  // built in steps: GCC 12 warns wrongly about "p" + string
    name += std::to_string(i);
    name += ".txt";
    parts.push_back(index_text(box, name, join_pages(pages, starts[i], end), "idx/",
                               first + static_cast<long>(starts[i])));
  }
  std::vector<std::string> args;
  for (std::size_t i : order) {
    if (!parts[i].empty()) args.push_back(parts[i]);
  }
  if (args.empty()) return;  // nothing to index anywhere
  const auto before = box.files();
  const auto r = run_tqmerge(box, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, box.read(whole)) << "first page " << first << ", " << starts.size() << " parts";
  EXPECT_EQ(box.files(), before);
}

// A story of six pages; LANTERN is on pages 2 to 5 and SHORE on every page.
const Pages story = {
    "The keeper climbed to the lamp room at dusk. The shore was grey, and the\r\n"
    "ledger lay open on the table where he had left it.\r\n",
    "He trimmed the lantern wick and wrote the hour in the ledger. Out past the\r\n"
    "shore a schooner tacked against the wind; he didn't like her course.\r\n",
    "By midnight the lantern burned steady. Fog came off the shore in long\r\n"
    "ribbons and the schooner's bell rang twice, then again.\r\n",
    "At two the keeper's lantern showed the schooner close in, too close, and he\r\n"
    "fired the signal gun from the gallery above the shore.\r\n",
    "She came about. The keeper watched her lantern dwindle to a spark, and the\r\n"
    "shore was quiet again but for the gulls.\r\n",
    "At dawn he wrote it all in the ledger: the fog, the schooner, the gun, the\r\n"
    "shore, and the hour he slept.\r\n"};

TEST(MergeE2E, AStoryInPartsAtSeveralSplitPoints) {
  const std::vector<std::vector<std::size_t>> splits = {
      {0, 3},           // inside the run of pages 2 to 5 where LANTERN repeats
      {0, 1},           {0, 5}, {0, 2, 4}, {0, 1, 2, 3, 4, 5},  // every page a part
  };
  for (const auto& starts : splits) {
    std::vector<std::size_t> order(starts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    expect_parts_merge_to_whole(story, 1, starts, order);
    std::reverse(order.begin(), order.end());
    expect_parts_merge_to_whole(story, 41, starts, order);
  }
}

TEST(MergeE2E, TheRepeatedWordAcrossASplit) {
  Sandbox box;
  testing::write_omit(box);
  const std::string a = index_text(box, "a.txt", join_pages(story, 0, 3), "idx/", 40);
  const std::string b = index_text(box, "b.txt", join_pages(story, 3, 6), "idx/", 43);
  const auto r = run_tqmerge(box, {b, a});
  EXPECT_NE(r.out.find("LANTERN                41,42,43,44\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SHORE                  40,41,42,43,44,45\r\n"), std::string::npos) << r.out;
}

// Seeded random texts, first pages and split points; the parts in a random order.
TEST(MergeE2E, RandomTextsAndSplitPoints) {
  std::mt19937 rng(20261222);
  // Negative pages, pages beyond 9999 (****), and page numbers that wrap at 65536.
  const long firsts[] = {1, 41, -12, 0, 9990, -1004, 32762, 65530};
  for (int round = 0; round < 24; ++round) {
    const std::size_t n = std::uniform_int_distribution<std::size_t>(2, 24)(rng);
    const Pages pages = testing::random_pages(rng, testing::story_words, n, 30);
    std::vector<std::size_t> bounds;
    for (std::size_t p = 1; p < n; ++p) bounds.push_back(p);
    std::shuffle(bounds.begin(), bounds.end(), rng);
    bounds.resize(std::uniform_int_distribution<std::size_t>(1, std::min<std::size_t>(6, n - 1))(rng));
    bounds.push_back(0);
    std::sort(bounds.begin(), bounds.end());
    std::vector<std::size_t> order(bounds.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    expect_parts_merge_to_whole(pages, firsts[round % 8], bounds, order);
  }
}

// A text without form feeds, three lines to a page, split every six lines.
TEST(MergeE2E, PagesCountedByLines) {
  Sandbox box;
  testing::write_omit(box);
  std::string text = join_pages(story, 0, 6);
  std::replace(text.begin(), text.end(), '\f', '\n');
  const std::string whole = index_text(box, "whole.txt", text, "one/", 1, 3);
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (long first = 1; at < text.size(); first += 2) {
    std::size_t end = at;  // just past the sixth line end from at, or the end of the text
    for (int n = 0; n < 6 && end < text.size(); ++n) {
      const std::size_t lf = text.find('\n', end);
      end = lf == std::string::npos ? text.size() : lf + 1;
    }
    const std::string name = "part" + std::to_string(first) + ".txt";
    parts.push_back(index_text(box, name, text.substr(at, end - at), "idx/", first, 3));
    at = end;
  }
  ASSERT_GE(parts.size(), 3u);
  EXPECT_EQ(run_tqmerge(box, parts).out, box.read(whole));
}

// How users have index files: runs appended to one file, LF line ends, a last line
// without its line end.
TEST(MergeE2E, IndexFilesAsUsersHaveThem) {
  struct Case {
    const char* what;
    bool lf;
    bool unended;
  };
  for (const Case c : {Case{"CR LF", false, false}, Case{"LF", true, false}, Case{"no last line end", false, true},
                       Case{"LF, no last line end", true, true}}) {
    Sandbox box;
    testing::write_omit(box);
    const std::string whole = index_text(box, "whole.txt", join_pages(story, 0, 6), "one/", 1);
    // One base name for two parts: the second run appends to the first one's index.
    index_text(box, "ch.txt", join_pages(story, 0, 2), "idx/", 1);
    const std::string both = index_text(box, "ch.txt", join_pages(story, 2, 4), "idx/", 3);
    const std::string last = index_text(box, "end.txt", join_pages(story, 4, 6), "idx/", 5);
    for (const std::string& name : {both, last}) {
      std::string bytes = box.read(name);
      if (c.lf) bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
      if (c.unended) bytes.erase(bytes.find_last_not_of("\r\n") + 1);
      box.write(name, bytes);
    }
    const auto r = run_tqmerge(box, {last, both});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.out, box.read(whole)) << c.what;
  }
}

// An index merged with itself, or given twice, gives every page once: the same index.
TEST(MergeE2E, RepeatedInputsGiveEveryPageOnce) {
  Sandbox box;
  testing::write_omit(box);
  const std::string text = join_pages(story, 0, 6);
  index_text(box, "book.txt", text, "idx/", 1);
  const std::string twice = index_text(box, "book.txt", text, "idx/", 1);  // appended again
  const std::string once = index_text(box, "once.txt", text, "one/", 1);
  EXPECT_EQ(box.read(twice), box.read(once) + box.read(once));
  EXPECT_EQ(run_tqmerge(box, {twice}).out, box.read(once));
  EXPECT_EQ(run_tqmerge(box, {once, twice, once}).out, box.read(once));
}

}  // namespace
}  // namespace tq
