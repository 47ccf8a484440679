// The forms a word is printed under with --fold.
#include "print/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tq {
namespace {

TEST(FoldForms, SingularsAndPluralsAreEachOthersInverse) {
  struct Case {
    const char* word;
    std::vector<std::string> singulars;
  };
  const Case cases[] = {
      {"KEEPERS", {"KEEPER"}},
      {"BOXES", {"BOXE", "BOX"}},
      {"GLASSES", {"GLASSE", "GLASS"}},
      {"CHURCHES", {"CHURCHE", "CHURCH"}},
      {"HEROES", {"HEROE", "HERO"}},
      {"FLIES", {"FLIE", "FLY"}},
      {"DAYS", {"DAY"}},          // a vowel before the Y: DAYS alone
      {"GLASS", {}},              // never GLAS + S
      {"LINES", {"LINE"}},        // LIN takes no ES
      {"TIES", {"TIE", "TY"}},    // TY is too short for the index: only TIE can be there
      {"KEEPER", {}},
      {"S", {}},
      {"ES", {"E"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(singulars(c.word), c.singulars) << c.word;
    for (const std::string& s : c.singulars) {
      const std::vector<std::string> forms = plurals(s);
      EXPECT_NE(std::find(forms.begin(), forms.end(), c.word), forms.end()) << s << " -> " << c.word;
    }
  }
  EXPECT_EQ(plurals("FLY"), (std::vector<std::string>{"FLYS", "FLIES"}));
  EXPECT_EQ(plurals("DAY"), std::vector<std::string>{"DAYS"});  // a vowel before the Y
  EXPECT_EQ(plurals("BOX"), (std::vector<std::string>{"BOXS", "BOXES"}));
  EXPECT_EQ(plurals("GLASS"), (std::vector<std::string>{"GLASSES"}));
  EXPECT_EQ(plurals("COUNTERREVOLUTIONARY"), std::vector<std::string>{});  // 21 letters: not a word of the index
  EXPECT_EQ(plurals("ABCDEFGHIJKLMNOPQRS"), std::vector<std::string>{});   // 21 with ES
}

}  // namespace
}  // namespace tq
