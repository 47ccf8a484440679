// The letter buckets with real bucket files in a temporary directory.
#include "index/buckets.h"
#include "index/buckets_plain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "common/failure.h"
#include "testing/lines.h"
#include "testing/tempdir.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::TempDir;

struct BucketFixture : ::testing::Test {
  TempDir box;
  RunSettings s;
  Buckets b;
  BucketFixture() {
    s.destdrivedir = box.root() + "/";
    s.holdfname = "BOOK";
    cleararrays(b);
  }
  static wrec record(const std::string& word, int page) {
    wrec pair{};
    std::string w = word;
    w.resize(word_len, ' ');
    std::memcpy(pair.word.data(), w.data(), word_len);
    const std::string p = testing::page4(page);
    std::memcpy(pair.pnum.data(), p.data(), p.size());
    return pair;
  }
  void file(const std::string& word, int page) { fileinarray(b, s, record(word, page)); }
  std::string bucket(char letter) const {
    const std::string name = std::string("BOOK.") + letter + "vz";
    return box.exists(name) ? box.read(name) : "<none>";
  }
};

TEST_F(BucketFixture, EighteenthPairSpillsAtOnceInFilingOrder) {
  std::string want;
  for (int i = 0; i < 17; ++i) {
    file("SHIP" + std::string(1, static_cast<char>('A' + i)), 12);
    want += bucket_line("SHIP" + std::string(1, static_cast<char>('A' + i)), 12);
  }
  EXPECT_EQ(bucket('S'), "<none>");
  file("SAIL", 7);
  want += bucket_line("SAIL", 7);
  EXPECT_EQ(bucket('S'), want);
  file("STORM", 3);  // the 19th pair starts the bucket again
  EXPECT_EQ(bucket('S'), want);
  flush_buckets(b, s);
  EXPECT_EQ(bucket('S'), want + bucket_line("STORM", 3));
}

TEST_F(BucketFixture, HeldPairsAreFiledOnceAndSpilledPairsAgain) {
  file("LAMP", 1);
  file("LAMP", 1);  // held: changes nothing
  file("LAMP", 2);  // another page: another slot
  for (int i = 0; i < 16; ++i) file("LOG" + std::string(1, static_cast<char>('A' + i)), 1);
  file("LAMP", 1);  // the bucket spilled; the pair goes out again
  flush_buckets(b, s);
  const std::string bytes = bucket('L');
  EXPECT_EQ(bytes.substr(0, 2 * 26), bucket_line("LAMP", 1) + bucket_line("LAMP", 2));
  EXPECT_EQ(bytes.size(), 19u * 26u);
  EXPECT_EQ(bytes.substr(17 * 26), bucket_line("LOGP", 1) + bucket_line("LAMP", 1));
  EXPECT_EQ(bucket('A'), "<none>");  // letters without pairs get no file
}

// A held pair is looked for among those whose one-byte tag is its own, and tags collide:
// past another pair of its tag, a pair is still found, and filed once.
TEST_F(BucketFixture, PairsWhoseTagsCollideAreFiledOnce) {
  std::map<std::uint8_t, std::string> by_tag;
  std::string first;
  std::string second;
  for (int i = 0; second.empty(); ++i) {
    const std::string word = "KEEL" + std::string{static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)};
    const auto [held, added] = by_tag.emplace(tag_of(held_pair(record(word, 4))), word);
    if (!added) {
      first = held->second;
      second = word;
    }
  }
  for (const std::string& word : {first, second, second, first}) file(word, 4);
  flush_buckets(b, s);
  EXPECT_EQ(bucket('K'), bucket_line(first, 4) + bucket_line(second, 4));
}

TEST_F(BucketFixture, AnExistingBucketFileIsExtended) {
  box.write("BOOK.Hvz", bucket_line("HERON", 9));
  file("HOME", 4);
  file("ZEPHYR", 5);
  flush_buckets(b, s);
  EXPECT_EQ(bucket('H'), bucket_line("HERON", 9) + bucket_line("HOME", 4));
  EXPECT_EQ(bucket('Z'), bucket_line("ZEPHYR", 5));
}

TEST_F(BucketFixture, MissingDestinationEndsTheRun) {
  s.destdrivedir = box.root() + "/nowhere/";
  file("OAR", 1);
  try {
    flush_buckets(b, s);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message, "CANNOT OPEN FILE: " + box.root() + "/nowhere/BOOK.Ovz");
    EXPECT_EQ(f.status, 1);
  }
}

}  // namespace
}  // namespace tq
