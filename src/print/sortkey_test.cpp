// The order of a book's index, letter by letter with case and accents ignored.
#include "print/sortkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tq {
namespace {

std::string narrow(const std::u32string& key) {
  std::string out;
  for (const char32_t c : key) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(SortKey, LettersFoldedAndPunctuationDropped) {
  const std::pair<const char*, const char*> cases[] = {
      {"Keeper's log", "keeperslog"},
      {"New York", "newyork"},
      {"re-cover", "recover"},
      {"Café", "cafe"},
      {"Æsop, Œuvre & Straße", "aesopoeuvrestrasse"},
      {"Þing Ðor Ĳssel", "thingdorijssel"},
      {"ÀÁÂÃÄÅ àáâãäå Çç ÈÉÊË ÌÍÎÏ Ññ ÒÓÔÕÖØ ÙÚÛÜ Ýýÿ", "aaaaaaaaaaaacceeeeiiiinnoooooouuuuyyy"},
      {"Āā Čč Đđ Ěě Ğğ Ħħ İı ĵ ĸ Łł Ŋŋ Őő Řř Šš Ŧŧ Űű Ŵŵ Ÿ Žž ſ", "aaccddeegghhiijkllnnoorrssttuuwwyzzs"},
      {"e\xcc\x81te\xcc\x81", "ete"},  // combining accents
      {"\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 dash\xc2\xa0space \xc2\xbfwhy? 3\xc3\x97" "4",
       "quoteddashspacewhy34"},
      {"1984", "1984"},
      {"\xce\xa9mega", "?mega"},  // another script is kept as it is
      {"...", ""},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(narrow(sort_key(text)), key) << text;
}

TEST(SortKey, GroupsAndOrder) {
  std::vector<std::string> texts = {"zinc",    "Zürich", "ázure", "New York", "newt",  "Keeper", "keeper",
                                    "keepers", "1984",   "\xce\xa9mega", "...",  "Éclair", "eclair"};
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return sorts_before(sort_key(a), a, sort_key(b), b);
  });
  const std::vector<std::string> want = {"...",   "1984",   "\xce\xa9mega", "ázure",   "eclair", "Éclair", "Keeper",
                                         "keeper", "keepers", "newt",        "New York", "zinc",   "Zürich"};
  EXPECT_EQ(texts, want);
  EXPECT_EQ(group_heading(sort_key("ázure")), "A");
  EXPECT_EQ(group_heading(sort_key("Zürich")), "Z");
  EXPECT_EQ(group_heading(sort_key("1984")), "#");
  EXPECT_EQ(group_heading(sort_key("\xce\xa9mega")), "#");
  EXPECT_EQ(group_heading(sort_key("...")), "#");
}

}  // namespace
}  // namespace tq
