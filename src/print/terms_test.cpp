// Reading a terms file: the entries, their words, sub-entries and cross-references, and
// the lines that cannot be read.
#include "print/terms.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"

namespace tq {
namespace {

// An entry as one line: text, its line, [words, * for a word on its own], {refs}, and
// its sub-entries after " > ".
std::string shown(const Term& t) {
  std::string out = t.text + "@" + std::to_string(t.line) + " [";
  for (const TermWord& w : t.words) out += (out.back() == '[' ? "" : " ") + w.word + (w.alone ? "*" : "");
  out += "]";
  for (const TermRef& r : t.refs) out += std::string(r.also ? " {also " : " {see ") + r.target + "}";
  for (const Term& s : t.subs) out += " > " + shown(s);
  return out;
}

std::string read(std::string_view text) {
  std::string out;
  for (const Term& t : read_terms(text, "t.txt")) out += shown(t) + "\n";
  return out;
}

std::string failure(std::string_view text) {
  try {
    read_terms(text, "t.txt");
  } catch (const Failure& f) {
    EXPECT_EQ(f.status, 1);
    return f.message;
  }
  return "no failure";
}

TEST(TermsFile, EntriesAsWritten) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"ledger\n", "ledger@1 [LEDGER*]\n"},
      {"Ships and boats: SHIP ships  Boat\tBOATS\n", "Ships and boats@1 [SHIP SHIPS BOAT BOATS]\n"},
      {"\xEF\xBB\xBF" "Caf\xC3\xA9: CAFE\r\n", "Caf\xC3\xA9@1 [CAFE]\n"},
      {"# a comment\n\n   \nNavigation:\n  lamps: LAMP\n\tkeeper\n",
       "Navigation@4 [] > lamps@5 [LAMP] > keeper@6 [KEEPER*]\n"},
      {"Vessels; see Ships and boats\n", "Vessels@1 [] {see Ships and boats}\n"},
      {"Harbour: HARBOUR; See Also  quay ; SEE  Ships\n", "Harbour@1 [HARBOUR] {also quay} {see Ships}\n"},
      {"  Odd   spacing  :  WORD\n", "no main entry"},
      {"Ratio 3\\:1\\; a \\#1 \\\\ back: RATIO\n", "Ratio 3:1; a #1 \\ back@1 [RATIO]\n"},
      {"Keeper: KEEPER\nLamp\nKeeper: KEEPERS; see Lamp\n  log: LOG\n",
       "Keeper@1 [KEEPER KEEPERS] {see Lamp} > log@4 [LOG]\nLamp@2 [LAMP*]\n"},
      {"Keeper:\n  log: LOG\n  log: LOGS\n", "Keeper@1 [] > log@2 [LOG LOGS]\n"},
      {"counterrevolutionaries\n", "counterrevolutionaries@1 [COUNTERREVOLUTIONARI*]\n"},
      {"no line end: WORD", "no line end@1 [WORD]\n"},
  };
  for (const Case& c : cases) {
    if (c.want == "no main entry") {
      EXPECT_NE(failure(c.text).find("no main entry comes before it"), std::string::npos);
    } else {
      EXPECT_EQ(read(c.text), c.want) << c.text;
    }
  }
}

TEST(TermsFile, LinesThatCannotBeRead) {
  const std::pair<std::string, std::string> cases[] = {
      {"ok\nNew York\n", "2: 'New York' is not a word of letters A to Z: write the entry, a colon and its index words "
                         "(New York: WORD...)"},
      {"Well known: WELL-KNOWN\n", "1: 'WELL-KNOWN' is not an index word: an index word is letters A to Z alone"},
      {"Caf\xC3\xA9\n", "1: 'Caf\xC3\xA9' is not a word of letters A to Z: write the entry, a colon and its index "
                        "words (Caf\xC3\xA9: WORD...)"},
      {"a\nb\nCaf\xE9: CAFE\n", "3: not UTF-8 text: save the file as UTF-8"},
      {"Bell\x07: BELL\n", "1: a control character in the line"},
      {"Odd\xC2\x85: ODD\n", "1: a control character in the line"},
      {"Lamp\rroom: LAMP\r\n", "1: a control character in the line"},
      {"Odd\xEF\xBF\xBE: ODD\n", "1: U+FFFE is not a character: XML and HTML refuse it"},
      {"ok\nOdd\xEF\xBF\xBF: ODD\n", "2: U+FFFF is not a character: XML and HTML refuse it"},
      {"Odd\xEF\xB7\x90: ODD\n", "1: U+FDD0 is not a character: XML and HTML refuse it"},
      {"Odd\xF4\x8F\xBF\xBF: ODD\n", "1: U+10FFFF is not a character: XML and HTML refuse it"},
      {": WORD\n", "1: no entry before the colon"},
      {"; see Lamp\n", "1: no entry before the semicolon"},
      {"Lamp: LAMP; look Keeper\n", "1: after a semicolon comes 'see' or 'see also' and an entry"},
      {"Lamp: LAMP; seeing Keeper\n", "1: after a semicolon comes 'see' or 'see also' and an entry"},
      {"Lamp: LAMP; see also\n", "1: 'see also' names no entry"},
      {"Lamp: LAMP;\n", "1: after a semicolon comes 'see' or 'see also' and an entry"},
      {"Lamp: LAMP \\\n", "1: a backslash ends the line: write \\\\ for a backslash"},
      {"  sub: WORD\n", "1: an indented line is a sub-entry, and no main entry comes before it"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(failure(text), "t.txt:" + want) << text;
}

}  // namespace
}  // namespace tq
