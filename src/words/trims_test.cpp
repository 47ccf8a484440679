/*
 * Runs both functions over tables of words and expected results; each cut is made in a copy, since
 * it writes into its argument.
 */
#include "words/trims.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

std::string trimmed(std::string word) {
  cut_contr(word.data());
  // Read up to the NUL the cut wrote; word itself still has its old size.
  return word.c_str();
}

TEST(CutContr, Table) {
  // One cut at most: YOUDVE loses VE but keeps its D, and MADRE stops at MAD.
  const std::pair<const char*, const char*> cases[] = {
      {"SHOULDNT", "SHOULD"}, {"THEYRE", "THEY"}, {"YOUVE", "YOU"}, {"WELL", "WE"},
      {"CANT", "CA"},         {"IM", "I"},        {"HED", "HE"},    {"YOUDVE", "YOUD"},
      {"ITS", "ITS"},         {"DOGS", "DOGS"},   {"YES", "YES"},   {"HAND", "HAN"},
      {"RE", ""},             {"D", "D"},         {"LL", ""},       {"VE", ""},
      {"NT", ""},             {"AM", "A"},        {"ID", "I"},      {"M", "M"},
      {"", ""},               {"LETS", "LETS"},   {"MADRE", "MAD"}, {"GOOD", "GOO"},
      {"WERE", "WE"},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(trimmed(word), want) << word;
}

TEST(Isroman, Table) {
  // Order and repeats don't matter: IIII and XVX pass, while MIX fails at its M.
  const std::pair<const char*, int> cases[] = {
      {"XIV", 1},  {"XXX", 1}, {"III", 1}, {"IIII", 1},  {"XVX", 1},  {"", 1},
      {"VX", 1},   {"VIVID", 0}, {"MIX", 0}, {"IVY", 0}, {"LXI", 0}, {"CIVIC", 0},
      {"XIVA", 0}, {"AXIV", 0},
  };
  for (const auto& [word, want] : cases) {
    std::string copy = word;
    EXPECT_EQ(isroman(copy.c_str()), want) << word;
    EXPECT_EQ(copy, word);  // the caller's word is never changed
  }
}

}  // namespace
}  // namespace tq
