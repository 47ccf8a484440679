#include "words/omitlist.h"
#include "words/omitlist_plain.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/failure.h"
#include "words/default_omit.h"

namespace tq {
namespace {

OmitList loaded(std::string_view file) {
  OmitList list;
  TextReader in(file);
  load_articles(list, in);
  return list;
}

std::vector<std::string> entries(const OmitList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.artc_count; ++i) out.emplace_back(list.article[static_cast<std::size_t>(i)].data());
  return out;
}

TEST(OmitList, LoadsSortedInByteOrder) {
  // Bytes from 128 up belong to an entry and sort after every ASCII letter.
  const std::vector<std::string> want = {"A", "AND", "THE", "THEY", "ZOO", "the", "\xe9t\xe9"};
  const std::string_view files[] = {
      "THE AND THEY ZOO the A \xe9t\xe9",
      "\r\n\tZOO\r\nthe  A\r\n\r\n THE\vAND\fTHEY \xe9t\xe9\r\n",
      "THEY\nTHE\nAND\nZOO\nthe\nA\n\xe9t\xe9",  // the last entry needs no line end
  };
  for (const auto file : files) EXPECT_EQ(entries(loaded(file)), want) << file;
}

TEST(OmitList, DuplicatesCarriageReturnsAndCtrlZ) {
  const OmitList list = loaded("THE\r\nTHE THE\r AND\x1aZEBRA QUILT");
  EXPECT_EQ(entries(list), (std::vector<std::string>{"AND", "THE", "THE", "THE"}));
  EXPECT_EQ(entries(loaded("")).size(), 0u);
  EXPECT_EQ(entries(loaded(" \r\n\t ")).size(), 0u);
  EXPECT_EQ(entries(loaded("TH\rE")), (std::vector<std::string>{"THE"}));  // a CR inside is dropped
}

TEST(IsArticle, Lookups) {
  // Entries with bytes above 127 must still sort after the letters for the search to work.
  const OmitList list = loaded("THE DON'T the THEY \xe9t\xe9 ABCDEFGHIJ ABCDEFGHI");
  const std::pair<const char*, int> cases[] = {
      {"THE", 1},        {"THEY", 1},      {"THEM", 0},       {"TH", 0},         {"A", 0},
      {"AAA", 0},        {"ZZZ", 0},       {"DONT", 0},       {"", 0},           {"the", 1},
      {"\xe9t\xe9", 1}, {"\xe9t", 0},     {"ABCDEFGHIJ", 1}, {"ABCDEFGHI", 1},  {"ABCDEFGHIJK", 0},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(isarticle(list, word), want) << word;
  EXPECT_EQ(isarticle(loaded(""), "THE"), 0);
  EXPECT_EQ(isarticle(loaded("THE"), "THE"), 1);
}

TEST(IsArticle, FullListOfLongestEntriesIsAllFound) {
  std::string file;
  std::vector<std::string> words;
  for (int i = 0; i < article_max; ++i) {
    std::string w(10, 'A');
    w[7] = static_cast<char>('A' + i / 26 / 26 % 26);
    w[8] = static_cast<char>('A' + i / 26 % 26);
    w[9] = static_cast<char>('A' + i % 26);
    words.push_back(w);
    file = w + "\n" + file;  // reverse order, so the load must sort
  }
  const OmitList list = loaded(file);
  ASSERT_EQ(list.artc_count, article_max);
  for (const auto& w : words) EXPECT_EQ(isarticle(list, w.c_str()), 1) << w;
  EXPECT_EQ(isarticle(list, "AAAAAAAAA"), 0);  // a beginning of an entry is not it
  EXPECT_EQ(isarticle(list, "AAAAAAAZZZ"), 0);
}

// The scanner's lookup must give the binary search's answer for every word it can be
// asked about: capital letters, zeros after them. Words from a small alphabet hit the
// entries, their beginnings and their extensions often; the full list fills the table.
TEST(OmitListed, SameAnswersAsTheBinarySearch) {
  std::string full;
  for (int i = 0; i < article_max; ++i) {
    full += std::string("ABTHE").substr(static_cast<std::size_t>(i % 5)) + std::string(static_cast<std::size_t>(i % 4), 'T') +
            static_cast<char>('A' + i % 26) + " ";
  }
  const std::string files[] = {"", "THE", "THE THEY THEM AND A HE ABCDEFGHIJ ABCDEFGHI ABCDEFGH the \xe9t\xe9 TH'E",
                               std::string("\0AB THE"), full};
  std::uint64_t seed = 12;
  for (const std::string& file : files) {
    const OmitList list = loaded(file);
    std::vector<std::string> words;
    for (int i = 0; i < list.artc_count; ++i) {
      const std::string entry = list.article[static_cast<std::size_t>(i)].data();
      for (std::size_t len = 1; len <= entry.size(); ++len) words.push_back(entry.substr(0, len));
      words.push_back(entry + "E");
    }
    for (int i = 0; i < 20000; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      std::string w;
      for (std::size_t len = 1 + (seed >> 33) % omit_word_room, k = 0; k < len; ++k) w += "ABTHE"[(seed >> (5 + 3 * k % 27)) % 5];
      words.push_back(w);
    }
    for (const std::string& w : words) {
      if (w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos || w.size() > omit_word_room) continue;
      std::array<char, omit_word_room> padded{};
      std::memcpy(padded.data(), w.data(), w.size());
      ASSERT_EQ(omit_listed(list, padded.data()), isarticle(list, w.c_str())) << w << " in " << file;
    }
  }
}

TEST(OmitList, FileThatDoesNotFitIsRefused) {
  std::string many;
  for (int i = 0; i < 130; ++i) many += "THE ";
  const std::pair<std::string, std::string> cases[] = {
      {many, "CANNOT USE TALQUILL.OMT: 130 WORDS, ONLY 125 FIT"},
      {"THE ELEVENCHARS AND", "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: ELEVENCHARS"},
      {"A " + std::string(40, 'X'),
       "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: " + std::string(32, 'X') + "..."},
      {"A " + std::string(32, 'X'),  // shown whole: nothing left out
       "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: " + std::string(32, 'X')},
  };
  for (const auto& [file, message] : cases) {
    try {
      loaded(file);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const Failure& f) {
      EXPECT_EQ(f.message, message);
      EXPECT_EQ(f.status, 1);
    }
  }
}

// What no word of the scan can match, each entry with its line; form feeds and vertical
// tabs separate entries, a line feed also ends a line.
TEST(OmitList, EntriesThatOmitNothing) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"THE AND\nFOR\n", ""},
      {"", ""},
      {"THE the\n\nDON'T WHICH\fThe\vWELL-KNOWN\n3D \xe9t\xe9", "1 the|3 DON'T|3 The|3 WELL-KNOWN|4 3D|4 \xe9t\xe9|"},
  };
  for (const auto& [text, want] : cases) {
    std::string got;
    for (const DeadEntry& d : dead_entries(text)) got += std::to_string(d.line) + " " + d.entry + "|";
    EXPECT_EQ(got, want) << text;
  }
}

// The list built into the programs fits and omits with every entry (the end-to-end tests
// hold it to the sample file).
TEST(OmitList, BuiltInListFits) {
  const OmitList list = loaded(default_omit_text());
  EXPECT_GT(list.artc_count, 50);
  EXPECT_TRUE(dead_entries(default_omit_text()).empty());
}

}  // namespace
}  // namespace tq
