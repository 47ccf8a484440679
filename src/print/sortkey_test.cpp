// The order of a book's index, letter by letter with case and accents ignored.
#include "print/sortkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tq {
namespace {

// Any code point past ASCII shows as '?', so a failed comparison prints readably; Ωmega reads
// "?mega".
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
      {"þorn ÞORN æ ĳ œ ß ð", "thornthornaeijoessd"},  // the small letters as their capitals
      {"ÀÁÂÃÄÅ àáâãäå Çç ÈÉÊË ÌÍÎÏ Ññ ÒÓÔÕÖØ ÙÚÛÜ Ýýÿ", "aaaaaaaaaaaacceeeeiiiinnoooooouuuuyyy"},
      {"Āā Čč Đđ Ěě Ğğ Ħħ İı ĵ ĸ Łł Ŋŋ Őő Řř Šš Ŧŧ Űű Ŵŵ Ÿ Žž ſ", "aaccddeegghhiijkllnnoorrssttuuwwyzzs"},
      {"e\xcc\x81te\xcc\x81", "ete"},  // combining accents
      {"\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 dash\xc2\xa0space \xc2\xbfwhy? 3\xc3\x97" "4",
       "quoteddashspacewhy34"},
      {"1984", "1984"},
      {"\xce\xa9mega", "?mega"},  // another script is kept as it is
      {"...", ""},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(narrow(folded_key(text)), key) << text;
}

// Covers both ways a tie or a group is settled: Keeper and keeper share a key and fall back to
// their bytes, while the unlettered entries must all come before the first letter.
TEST(SortKey, GroupsAndOrder) {
  std::vector<std::string> texts = {"zinc",    "Zürich", "ázure", "New York", "newt",  "Keeper", "keeper",
                                    "keepers", "1984",   "\xce\xa9mega", "...",  "Éclair", "eclair"};
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return sorts_before(sort_key(a), a, sort_key(b), b);
  });
  // The empty key of "..." is a prefix of every other, so it leads. É begins with a byte above
  // ASCII, so "Éclair" follows "eclair".
  const std::vector<std::string> want = {"...",   "1984",   "\xce\xa9mega", "ázure",   "eclair", "Éclair", "Keeper",
                                         "keeper", "keepers", "newt",        "New York", "zinc",   "Zürich"};
  EXPECT_EQ(texts, want);
  EXPECT_EQ(group_heading(sort_key("ázure")), "A");
  EXPECT_EQ(group_heading(sort_key("Zürich")), "Z");
  EXPECT_EQ(group_heading(sort_key("1984")), "#");
  EXPECT_EQ(group_heading(sort_key("\xce\xa9mega")), "#");
  EXPECT_EQ(group_heading(sort_key("...")), "#");
}

// Chicago's two orders, letter by letter up to the first comma and word by word, and a
// sub-entry's order past a leading small word.
TEST(SortKey, ChicagoOrders) {
  struct Case {
    SortOrder order;
    bool sub_entry;
    std::vector<std::string> want;  // in order
  };
  // In letter order "Morgan le Fay" is morganlefay, after morgana; in word order the mark after
  // morgan puts it before. A hyphen is no blank, so new-sprung stays one word and follows New York
  // there. Among sub-entries only the first small word goes: "of the sea" sorts as thesea, between
  // "in the lantern room" and "with the tide".
  const Case cases[] = {
      {SortOrder::letter, false,
       {"Morgan", "Morgan, Joseph", "Morgana", "Morgan le Fay", "New England", "new-sprung", "newt", "Newton",
        "New York"}},
      {SortOrder::word, false,
       {"Morgan", "Morgan, Joseph", "Morgan le Fay", "Morgana", "New England", "New York", "new-sprung", "newt",
        "Newton"}},
      {SortOrder::letter, true,
       {"a", "the keeper", "lamps", "and oil", "in the lantern room", "of the sea", "with the tide", "tides"}},
      {SortOrder::word, true, {"at sea", "sea, the", "with sea water", "seas"}},
  };
  for (const Case& c : cases) {
    // Starts from the reverse of the wanted order, so a comparison that treats entries as equal
    // cannot pass by leaving them where they were.
    std::vector<std::string> texts(c.want.rbegin(), c.want.rend());
    std::sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
      return sorts_before(sort_key(a, c.order, c.sub_entry), a, sort_key(b, c.order, c.sub_entry), b);
    });
    EXPECT_EQ(texts, c.want);
  }
  EXPECT_EQ(group_heading(sort_key("Morgan, Joseph")), "M");
  // A comma before the first letter leaves no mark; one at the front of the key would put the
  // entry under "#".
  EXPECT_EQ(group_heading(sort_key(", and so on", SortOrder::word)), "A");
}

}  // namespace
}  // namespace tq
