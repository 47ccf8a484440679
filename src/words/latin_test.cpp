// Reading UTF-8 Latin letters in place: each as its base capitals, every other byte as it
// was, the bytes that may begin a character left for the next piece, and the count of
// words that bytes of another encoding cut.
#include "words/latin.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

TEST(LatinLetters, AreReadAsTheirBaseLettersInPlace) {
  const struct {
    std::string text;
    bool more;
    std::string read;  // the bytes after, those held back left as they were
    std::size_t held;
    std::uint64_t cut;
  } cases[] = {
      {"plain ASCII, CR\r\n", false, "plain ASCII, CR\r\n", 0, 0},
      {"\xc3\xbc" "ber Stra\xc3\x9f" "e", false, "U\rber StraSSe", 0, 0},
      {"\xc3\x86sop \xc5\x92uvre \xc4\xb2" "ssel", false, "AEsop OEuvre IJssel", 0, 0},
      {"Dvo\xc5\x99\xc3\xa1k", false, "DvoR\rA\rk", 0, 0},
      // Not letters: the signs, other scripts, punctuation in UTF-8.
      {"\xc3\x97 \xc3\xb7 \xce\xb1 \xe2\x80\x99", false, "\xc3\x97 \xc3\xb7 \xce\xb1 \xe2\x80\x99", 0, 0},
      // Cut at the end: a lead byte and too few after it wait for the next bytes.
      {"Dvo\xc5", true, "Dvo\xc5", 1, 0},
      {"a\xe2\x80", true, "a\xe2\x80", 2, 0},
      {"Dvo\xc5", false, "Dvo\xc5", 0, 1},
      // Another encoding: each byte next to a letter cuts a word, once.
      {"M\xe4nner \xfc" "ber caf\xe9 \xe9\xe9 x\xe9\xe9y", false, "M\xe4nner \xfc" "ber caf\xe9 \xe9\xe9 x\xe9\xe9y", 0, 5},
      {"caf\xe9", true, "caf\xe9", 1, 0},  // the letter after it may come next
      {"caf\r\xe9 ", false, "caf\r\xe9 ", 0, 1},
      // Long runs of ASCII and of carriage returns, across eight-byte steps: whether the
      // byte of another encoding comes after a letter is seen through them.
      {"a long run of plain words, then caf\xe9 and \xe9t\xe9", false,
       "a long run of plain words, then caf\xe9 and \xe9t\xe9", 0, 3},
      {"words, then a run of blanks:          \xe9 ", false, "words, then a run of blanks:          \xe9 ", 0, 0},
      {"\xc3\xa9\r\r\r\r\r\r\r\r\r\r\xe9 ", false, "E\r\r\r\r\r\r\r\r\r\r\r\xe9 ", 0, 1},
      {"word, \r\r\r\r\r\r\r\r\r\r\xe9 ", false, "word, \r\r\r\r\r\r\r\r\r\r\xe9 ", 0, 0},
  };
  for (const auto& c : cases) {
    std::string bytes = c.text;
    LatinReading reading;
    EXPECT_EQ(read_latin_letters(std::span<char>(bytes.data(), bytes.size()), c.more, reading), c.held) << c.text;
    EXPECT_EQ(bytes, c.read) << c.text;
    EXPECT_EQ(reading.cut_words, c.cut) << c.text;
  }
}

TEST(LatinLetters, KeepTheirCase) {
  EXPECT_EQ(recased("\xc3\x89MILE", true), "\xc3\x89mile");
  EXPECT_EQ(recased("\xc3\x89mile", false), "\xc3\xa9mile");
  EXPECT_EQ(recased("\xc5\xbd\xc3\x9f\xc4\xb0\xc5\xb8", false), "\xc5\xbe\xc3\x9fi\xc3\xbf");
  EXPECT_TRUE(all_capitals("LORD"));
  EXPECT_FALSE(all_capitals("I"));
  EXPECT_FALSE(all_capitals("McDonald"));
  EXPECT_TRUE(begins_capital("\xc5\x81\xc3\xb3\x64\xc5\xba"));
  EXPECT_FALSE(begins_capital("\xc5\x82\xc3\xb3\x64\xc5\xba"));
}

}  // namespace
}  // namespace tq
