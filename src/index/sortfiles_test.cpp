// Reading bucket files back, sorting, and the index line format.
#include "index/sortfiles.h"
#include "index/wordgroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "index/bucketreader.h"
#include "index/bucketreader_plain.h"
#include "index/condense.h"
#include "index/condense_plain.h"
#include "index/sortfiles_plain.h"
#include "indexfile/indexline_plain.h"
#include "testing/lines.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::index_line;

std::array<wrec, sort_records> area{};

// Numbers below a bound, the same for every run of the tests.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : seed_(seed) {}
  std::size_t operator()(std::size_t below) {
    seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(seed_ >> 33) % below;
  }

 private:
  std::uint64_t seed_;
};
WordGroups groups{};

// A sort record as the one 25-character string it reads as.
std::string as_string(const wrec& r) {
  return std::string(r.word.data(), word_len + 1) + std::string(r.pnum.data(), pnum_len);
}

wrec from_string(const std::string& s25) {
  wrec r{};
  std::memcpy(r.word.data(), s25.data(), word_len + 1);
  std::memcpy(r.pnum.data(), s25.data() + word_len + 1, pnum_len);
  return r;
}

// The 25-character records that a bucket file's bytes give.
std::vector<std::string> records_of(std::string_view file, bool* too_big = nullptr) {
  TextReader in(file, TextReader::Mode::bucket);
  area.fill(wrec{});
  const BucketRead got = read_bucket(in, area);
  if (too_big) *too_big = got.too_big;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < got.item; ++i) {
    out.push_back(as_string(area[i]));
    EXPECT_EQ(area[i].pnum[4], '\0');
  }
  return out;
}

std::string rec(std::string word, std::string page) {
  word.resize(20, ' ');
  page.insert(0, 4 - page.size(), ' ');
  return word + " " + page;
}

TEST(ReadBucket, Entries) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"our own lines", bucket_line("SHOULD", 12) + bucket_line("SAIL", 7),
       {rec("SHOULD", "12"), rec("SAIL", "7")}},
      {"a 20-letter word and a 4-character page side by side",
       bucket_line("ABCDEFGHIJKLMNOPQRST", 1000) + bucket_line("ABCDEFGHIJKLMNOPQRST", -999) +
           bucket_line("ABCDEFGHIJKLMNOPQRST", 12) + "ABCDEFGHIJKLMNOPQRST****\r\n",
       {rec("ABCDEFGHIJKLMNOPQRST", "1000"), rec("ABCDEFGHIJKLMNOPQRST", "-999"),
        rec("ABCDEFGHIJKLMNOPQRST", "12"), rec("ABCDEFGHIJKLMNOPQRST", "****")}},
      {"the last line without a line end", bucket_line("OAR", 3) + "OSPREY                 9",
       {rec("OAR", "3"), rec("OSPREY", "9")}},
      {"tokens are paired whatever the lines", "CAT\n12 COW 7\r\n\r\n",
       {rec("CAT", "12"), rec("COW", "7")}},
      {"a word longer than its field is cut; a long page reads as stars",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ 5 DOG 123456 EEL 7",
       {rec("ABCDEFGHIJKLMNOPQRST", "5"), rec("DOG", "****"), rec("EEL", "7")}},
      {"a long word whose tail is no page keeps the next token as its page",
       "ABCDEFGHIJKLMNOPQRSTXY 4", {rec("ABCDEFGHIJKLMNOPQRST", "4")}},
      {"a word with no page at the very end is no entry", "FOX 2 GNU", {rec("FOX", "2")}},
      {"a NUL ends a token's text", std::string("HEN\0X 8\0 1", 10), {rec("HEN", "8")}},
      {"a Ctrl-Z ends the data", "IBIS 1\x1aJAY 2", {rec("IBIS", "1")}},
      {"a carriage return inside a token vanishes", "CA\rT 1\r2\r\r\nDOG\r\r 3",
       {rec("CAT", "12"), rec("DOG", "3")}},
      {"an empty file", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(records_of(c.file), c.want) << c.what;
}

TEST(ReadBucket, CapacityIs1498Entries) {
  std::string file;
  for (int i = 0; i < 1498; ++i) file += bucket_line("ANT", i % 100);
  bool too_big = true;
  EXPECT_EQ(records_of(file, &too_big).size(), 1498u);
  EXPECT_FALSE(too_big);
  records_of(file + "ANT 1", &too_big);  // the 1,499th, even without a line end
  EXPECT_TRUE(too_big);
}

// Lines as the program writes them are read whole, carriage returns in place; the first
// of any other form hands the rest to the token reader. Files of both mixed at random
// must give the records and the verdict that the token reader alone gives on the text
// with its carriage returns dropped.
TEST(ReadBucket, OwnLinesReadWholeAsTheTokenReaderReadsThem) {
  // A line of the program's width from a word field and a page field as given.
  const auto line = [](std::string word, std::string_view page) {
    word.resize(word_len, ' ');
    return word.append(page).append("\r\n");
  };
  const std::string pieces[] = {
      bucket_line("SHOULD", 12), bucket_line("ABCDEFGHIJKLMNOPQRST", 1000), bucket_line("ABCDEFGHIJKLMNOPQRST", 7),
      bucket_line("OAR", -999), line("ABCDEFGHIJKLMNOPQRST", "****"), line("OAR", "---*"), line("OAR", "    "),
      line("OAR", " 12A"), line("oar", "  12"), line("OAR   X", "  12"), line(std::string("OAR\0", 4), "   1"),
      line("OAR", "1 2 "), line("OAR", "  1 "), line("ABCDEFGHIJKLMNOPQRST", "12 4"), line("", "   1"),
      line("OAR", "   1\r"), "O\r" + line("AR", "   1"), line("OAR", "\t  1"), "  OAR 3\n", "OAR 1", "\x1a",
      "\r\n", line("OAR", "  \r1"), line("O\rAR", "   1"), "\r", "\r\r\n", "OAR                    1\r\r\n"};
  std::uint64_t seed = 12;
  for (int i = 0; i < 3000; ++i) {
    std::string file;
    const int count = i < 50 ? 1490 + i % 20 : i % 40;  // near the capacity too
    for (int k = 0; k < count; ++k) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      const std::size_t pick = (seed >> 33) % 64;
      file += pick < std::size(pieces) ? pieces[pick] : bucket_line("WORD" + std::string(pick % 16, 'S'), k);
    }
    TextReader fast_in(file, TextReader::Mode::bucket);
    area.fill(wrec{});
    const BucketRead fast = read_bucket(fast_in, area);
    const std::vector<wrec> fast_records(area.begin(), area.begin() + static_cast<long>(fast.item));
    TextReader plain_in(file);
    area.fill(wrec{});
    BucketRead plain;
    read_tokens(plain_in, area, plain);
    ASSERT_EQ(fast.item, plain.item) << i;
    ASSERT_EQ(fast.too_big, plain.too_big) << i;
    for (std::size_t k = 0; k < fast.item; ++k) ASSERT_EQ(as_string(fast_records[k]), as_string(area[k])) << i;
  }
}

// The line check on the classes of the bytes must say what the check a byte at a time
// says: lines of the program's form of every word and page length, each with every byte
// value in each position, and with pairs of positions changed among the bytes that
// matter.
TEST(ReadBucket, OwnLineCheckAsTheByteAtATimeCheck) {
  std::vector<std::string> lines;
  for (const char* word : {"A", "OAR", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRST"}) {
    for (const int page : {1, 12, 100, 9999, -5, -999}) lines.push_back(bucket_line(word, page));
  }
  lines.push_back(std::string("ABCDEFGHIJKLMNOPQRST****\r\n"));
  const char matter[] = {' ', 'A', 'Z', '@', '[', '0', '9', '/', ':', '-', '*', '+', '\r', '\n', '\0', '\x80', '\xc1'};
  std::size_t own = 0;
  for (const std::string& base : lines) {
    ASSERT_TRUE(is_own_line(base.data())) << base;
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string line = base;
      for (int c = 0; c < 256; ++c) {
        line[at] = static_cast<char>(c);
        ASSERT_EQ(is_own_line(line.data()), is_own_line_plain(line.data())) << base << " " << at << " " << c;
      }
      for (std::size_t other = at + 1; other < base.size(); ++other) {
        for (const char x : matter) {
          for (const char y : matter) {
            line = base;
            line[at] = x;
            line[other] = y;
            const bool fast = is_own_line(line.data());
            ASSERT_EQ(fast, is_own_line_plain(line.data())) << base << " " << at << " " << other;
            own += fast;
          }
        }
      }
    }
  }
  EXPECT_GT(own, 0u);
}

TEST(SortUnique, SortsByWordThenPageAndDropsRepeats) {
  std::vector<wrec> recs;
  for (const auto& [w, p] : std::vector<std::pair<std::string, std::string>>{
           {"CATS", "  12"}, {"CAT", " 100"}, {"CAT", "  12"}, {"CAT", "  15"}, {"CAT", "  12"},
           {"CAT", "  -5"}, {"CAT", "   9"}, {"CATS", "  12"}}) {
    recs.push_back(from_string(rec(w, p)));
  }
  const std::size_t n = sort_by_word_groups(recs, groups);
  ASSERT_EQ(n, 6u);  // page -5 sorts after one-digit pages and before 10
  EXPECT_EQ(index_lines(std::span<const wrec>(recs.data(), n)),
            index_line("CAT", 9, ",65531,12,15,100") + index_line("CATS", 12));
}

TEST(SortUnique, ByteOrderInEveryPositionOfTheRecord) {
  // Records that differ from one another in one byte, at each of the 25 positions, by
  // values on both sides of 128: the order must be memcmp's.
  const std::string base = rec("ORDER", "  12");
  std::vector<wrec> recs;
  std::vector<std::string> want;
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (const char c : {'\x01', 'A', 'z', '\x80', '\xff'}) {
      std::string s = base;
      s[at] = c;
      recs.push_back(from_string(s));
      want.push_back(s);
    }
  }
  std::sort(want.begin(), want.end(),
            [](const std::string& a, const std::string& b) { return std::memcmp(a.data(), b.data(), 25) < 0; });
  want.erase(std::unique(want.begin(), want.end()), want.end());
  const std::size_t n = sort_by_word_groups(recs, groups);
  std::vector<std::string> got;
  for (std::size_t i = 0; i < n; ++i) got.push_back(as_string(recs[i]));
  EXPECT_EQ(got, want);
}

// The sort by word groups must leave what the sort of the records leaves: records of a
// few words and pages, so that repeats abound, or of many words, so that the look-ups
// meet, with stray bytes of either half of the byte range in any position, in areas of
// every size up to the sort area's; the pages of every word in ascending order, as the
// program files them, or in any order.
TEST(SortUnique, WordGroupsSortAsTheRecordsSort) {
  const std::string words[] = {"CAT", "CATS", "CATTLE", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSS", "C"};
  const std::string pages[] = {"1", "9", "12", "100", "-5", "****", "9999"};
  Draws next(7);
  for (int round = 0; round < 600; ++round) {
    const bool full = round < 20;
    const bool many_words = round % 3 == 1;
    const std::size_t count = full ? static_cast<std::size_t>(sort_records) - next(3) : next(120);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
      std::string word = words[next(std::size(words))];
      if (many_words) {
        word = "W";
        for (std::size_t n = next(26 * 26 * 26 * 26); n > 0; n /= 26) word += static_cast<char>('A' + n % 26);
      }
      std::string s = rec(word, pages[next(std::size(pages))]);
      if (next(8) == 0) s[next(s.size())] = static_cast<char>(next(256));
      lines.push_back(s);
    }
    if (round % 2 == 0) {
      std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return std::memcmp(a.data() + 21, b.data() + 21, 4) < 0;
      });
    }
    std::vector<wrec> fast;
    for (const std::string& s : lines) fast.push_back(from_string(s));
    std::vector<wrec> plain = fast;
    const std::size_t n = sort_by_word_groups(fast, groups);
    ASSERT_EQ(n, sort_unique_plain(plain)) << round;
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(as_string(fast[i]), as_string(plain[i])) << round << " " << i;
      ASSERT_EQ(fast[i].pnum[pnum_len], '\0');
    }
  }
}

TEST(IndexLines, WorkedExample) {
  const std::vector<wrec> recs = {from_string(rec("SHOULD", "12")), from_string(rec("SHOULD", "15")),
                                  from_string(rec("SHOULD", "100")), from_string(rec("SHOULDER", "3"))};
  EXPECT_EQ(index_lines(recs),
            "SHOULD" + std::string(17, ' ') + "12,15,100\r\nSHOULDER" + std::string(16, ' ') +
                "3\r\n");
  EXPECT_EQ(index_lines({}), "");
}

// The lines put down in place must be the lines built by appends: sorted, distinct
// records of few words, so that lines of many pages come, with pages of every form, up
// to a full sort area of one word.
TEST(IndexLines, PutInPlaceAsBuiltByAppends) {
  const std::string words[] = {"CAT", "CATS", "ABCDEFGHIJKLMNOPQRST"};
  const std::string pages[] = {"1", "0", "9", "12", "100", "9999", "-5", "-999", "****", "007", " 1 2", "+3", "1-"};
  static IndexLinesArea lines;
  Draws next(11);
  for (int round = 0; round < 300; ++round) {
    // A full area of one word's pages, and one of distinct 20-letter words: the most room.
    const bool one_word = round < 5;
    const bool all_words = round >= 5 && round < 10;
    const std::size_t count = one_word || all_words ? static_cast<std::size_t>(sort_records) : next(60);
    std::vector<wrec> recs;
    for (std::size_t i = 0; i < count; ++i) {
      std::string word = words[next(std::size(words))];
      std::string page = pages[next(std::size(pages))];
      if (one_word) page = std::to_string(i);
      if (all_words) word = "ABCDEFGHIJKLMNOPQ" + std::string{char('A' + i / 676), char('A' + i / 26 % 26), char('A' + i % 26)};
      recs.push_back(from_string(rec(word, page)));
    }
    const std::span<const wrec> sorted(recs.data(), sort_by_word_groups(recs, groups));
    ASSERT_EQ(std::string(lines.data(), put_index_lines(sorted, lines)), index_lines(sorted)) << round;
  }
}

// A further page is copied as it stands when it reads as its own number; every page
// string made of blanks, digits, signs, stars and other bytes, the neighbours of the
// digits ('/' and ':') among them, as a foreign bucket file may hold, must give what the
// conversion gives, appended to a string or put down in place, where what a page
// writes past its number has to be covered by the next page or line.
TEST(IndexLines, FurtherPagesAsTheConversionGivesThem) {
  const std::string_view alphabet = " 0159-*+A\t\xb9/:";
  static IndexLinesArea lines;
  std::string page(pnum_len, ' ');
  const std::size_t strings = alphabet.size() * alphabet.size() * alphabet.size() * alphabet.size();
  for (std::size_t n = 0; n < strings; ++n) {
    for (std::size_t i = 0, rest = n; i < pnum_len; ++i, rest /= alphabet.size()) {
      page[i] = alphabet[rest % alphabet.size()];
    }
    std::string fast = "W";
    std::string plain = "W";
    append_further_page(fast, page);
    append_further_page_plain(plain, page);
    ASSERT_EQ(fast, plain) << "[" << page << "]";
    const wrec recs[] = {from_string(rec("OAR", "1")), from_string(rec("OAR", page)), from_string(rec("OAR", page)),
                         from_string(rec("OARS", page)), from_string(rec("OARS", page))};
    ASSERT_EQ(std::string(lines.data(), put_index_lines(recs, lines)), index_lines(recs)) << "[" << page << "]";
  }
}

}  // namespace
}  // namespace tq
