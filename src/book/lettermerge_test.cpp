// A share of the index (here the letter S) merged from many part files, more than are
// merged at once, in a real working directory: the lines of the union of their pairs,
// as one part file of them all has them, and none of the merges' own files left.
#include "book/lettermerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "book/partfiles.h"
#include "book/sizes.h"
#include "common/ordered.h"
#include "common/pagestr.h"
#include "testing/tempdir.h"

namespace tq {
namespace {

PairKey key_of(std::string word, std::uint16_t page) {
  word.resize(word_len, '\0');
  const PageStr p = format_page(page);
  word.append(p.data(), pnum_len);
  return {ordered8(word.data()), ordered8(word.data() + 8), ordered8(word.data() + 16)};
}

std::string read_all(const std::string& path) {
  std::string bytes;
  copy_stretches({Stretch{path, 0, std::filesystem::file_size(path)}}, "the index", [&](std::string_view b) { bytes += b; });
  return bytes;
}

TEST(ShareMerge, ManyPartsGiveTheLinesOfAllTheirPairs) {
  testing::TempDir box;
  WorkDir dir;
  ASSERT_TRUE(dir.make(box.root()));
  const std::vector<std::string> words = {"SAIL", "SALT", "SALTS", "SEXTANT", "SHORE", "SQUALLSQUALLSQUALLSQU",
                                          "ANCHOR", "TIDE", "ZINC"};
  const std::uint16_t pages[] = {1, 2, 9, 10, 99, 100, 9999, 10000, 40000, 65531, 65535, 0};
  std::mt19937 rng(4242);
  std::set<PairKey> all_s;
  std::vector<Stretch> s_stretches;
  const std::size_t parts = merge_fan_in * 2 + 5;
  for (std::size_t n = 0; n < parts; ++n) {
    std::set<PairKey> pairs;
    for (int i = 0; i < 40; ++i) pairs.insert(key_of(words[rng() % words.size()], pages[rng() % std::size(pages)]));
    LineWriter w(dir.file("part" + std::to_string(n) + ".tql"), "the index");
    for (const PairKey& p : pairs) w.add(p);
    const PartFile part = w.finish();
    const std::size_t from = word_group('S', ' ');
    const std::size_t to = word_group('T', ' ');
    if (part.group_at[from] == part.group_at[to]) continue;
    s_stretches.push_back(Stretch{part.path, part.group_at[from], part.group_at[to]});
    for (const PairKey& p : pairs) {
      if ((p.head >> 56) == 'S') all_s.insert(p);
    }
  }
  ASSERT_GT(s_stretches.size(), merge_fan_in);

  LineWriter expected_writer(dir.file("expected.tql"), "the index");
  for (const PairKey& p : all_s) expected_writer.add(p);
  const std::string expected = read_all(expected_writer.finish().path);

  const Stretch merged = merge_share(3, s_stretches, dir, "the index");
  std::string got;
  copy_stretches({merged}, "the index", [&](std::string_view b) { got += b; });
  EXPECT_EQ(got, expected);
  EXPECT_NE(got.find("SALT                    0,1,2,9,65535,65531,10,99,100,****,9999\r\n"), std::string::npos) << got;

  // The union of sorted sets, as the pools' last pairs are merged, gives the same lines.
  std::vector<std::vector<PairKey>> sets(3);
  for (const PairKey& p : all_s) sets[rng() % 3].push_back(p);
  sets[1].insert(sets[1].end(), sets[0].begin(), sets[0].end());  // a pair in two pools
  std::sort(sets[1].begin(), sets[1].end());
  LineWriter union_writer(dir.file("union.tql"), "the index");
  write_union({sets[0], sets[1], sets[2], {}}, union_writer);
  EXPECT_EQ(read_all(union_writer.finish().path), expected);

  // What the group merges made is gone; only the parts and the last merge stay.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.starts_with("part") || name == "lock" || name == "expected.tql" || name == "union.tql" ||
                name == "share-3.tql")
        << name;
    ++files;
  }
  EXPECT_EQ(files, parts + 4);
}

// A worker whose pool fills many times over: its parts merged as they come, none of
// them left but the ones it names, and all of them with the pool's last pairs give the
// lines of every pair it was given. Repeats alone never make a part.
TEST(PairPool, PartsMergedAsTheyComeKeepEveryPair) {
  struct Case {
    std::size_t distinct;  // pairs drawn from this many; 0: hardly ever the same twice
    std::size_t kept;      // the most parts it may leave
    std::vector<int> levels;
    std::string start = "";  // of every word after its first letter
  };
  // Six parts, four of them merged as they come, and the rest of the pool: with room for
  // two, the three youngest become one. Words alike up to their last four letters are
  // still told apart.
  const Case cases[] = {{0, 8, {1, 0, 0, 0}},
                        {0, 2, {1, 1}},
                        {pool_pairs / 4, 8, {}},
                        {pool_pairs / 4, 8, {}, "NCOMPREHENSIBL"}};
  for (const Case& c : cases) {
    testing::TempDir box;
    WorkDir dir;
    ASSERT_TRUE(dir.make(box.root()));
    std::mt19937 rng(5150);
    const auto draw = [&] {
      std::string word = static_cast<char>('A' + rng() % letters) + c.start;
      for (auto k = rng() % (c.start.empty() ? 8u : 4u) + 2; k > 0; --k) word += static_cast<char>('A' + rng() % 3);
      return key_of(word, static_cast<std::uint16_t>(rng() % 3000 + 1));
    };
    std::vector<PairKey> drawn;
    for (std::size_t n = 0; n < c.distinct; ++n) drawn.push_back(draw());
    std::set<PairKey> all;
    PairPool pool(dir, 0, "the index", c.kept);
    const std::size_t given = (parts_merged_at + 2) * pool_pairs + 100;
    std::vector<HeldPair> spill;
    for (std::size_t n = 0; n < given; ++n) {
      const PairKey key = drawn.empty() ? draw() : drawn[rng() % drawn.size()];
      all.insert(key);
      spill.push_back(HeldPair{ordered_native(key.head), ordered_native(key.middle), ordered_native(key.rest)});
      if (spill.size() == bucket_slots || n + 1 == given) {
        pool.take(0, spill);
        spill.clear();
      }
    }
    pool.settle();
    std::vector<int> levels;
    std::set<std::string> named = {"lock"};
    for (const PartFile& part : pool.parts()) {
      levels.push_back(part.level);
      named.insert(std::filesystem::path(part.path).filename().string());
    }
    EXPECT_EQ(levels, c.levels) << c.distinct;
    std::set<std::string> there;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) there.insert(e.path().filename().string());
    EXPECT_EQ(there, named) << c.distinct;

    std::string got;
    for (std::size_t l = 0; l < letters; ++l) {
      const std::size_t from = l * (letters + 1);
      const std::size_t to = from + letters + 1;
      std::vector<Stretch> stretches;
      for (const PartFile& part : pool.parts()) stretches.push_back(Stretch{part.path, part.group_at[from], part.group_at[to]});
      LineWriter held(dir.file("held.tql"), "the index");
      write_union({pool.pairs_of(from, to)}, held);
      stretches.push_back(Stretch{held.finish().path, 0, std::filesystem::file_size(dir.file("held.tql")), true});
      copy_stretches({merge_share(l, stretches, dir, "the index")}, "the index", [&](std::string_view b) { got += b; });
      std::filesystem::remove(dir.file("held.tql"));
    }
    LineWriter expected(dir.file("expected.tql"), "the index");
    for (const PairKey& p : all) expected.add(p);
    EXPECT_EQ(got, read_all(expected.finish().path)) << c.distinct;
  }
}

}  // namespace
}  // namespace tq
