// Reading a terms file: the entries, their words, sub-entries and cross-references, and
// the lines that cannot be read.
#include "print/terms.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/failure.h"

namespace tq {
namespace {

// An entry as one line: text, its line, [words, * for a word on its own], {refs, with
// the place of the entry each names}, and its sub-entries in parentheses.
std::string shown(const Term& t) {
  std::string out = t.text + "@" + std::to_string(t.line) + " [";
  // A blank goes before each word but the first, told by whether the text so far still ends in the
  // opening bracket: SHIP and SHIPS give [SHIP SHIPS], and an entry without words gives [].
  for (const TermWord& w : t.words) out += (out.back() == '[' ? "" : " ") + w.word + (w.alone ? "*" : "");
  out += "]";
  // The numbers after the arrow are places counted from 0, one for each level going down from the
  // main entries: "-> 0 0 1" is the first main entry, its first sub-entry, and the second
  // sub-entry of that. A reference that found no entry has an empty path and ends at the arrow.
  for (const TermRef& r : t.refs) {
    out.append(r.also ? " {also " : " {see ").append(r.target).append(" ->");
    for (const std::size_t i : r.to) out.append(" ").append(std::to_string(i));
    out.append("}");
  }
  // Sub-entries go through this same function, so a third level nests its parentheses inside the
  // second's. The opening one is written with the first sub-entry, and the return below adds the
  // closing one under the same condition, that there are sub-entries.
  for (std::size_t i = 0; i < t.subs.size(); ++i) out += (i == 0 ? " (" : "; ") + shown(t.subs[i]);
  return t.subs.empty() ? out : out + ")";
}

// For files that should be read without complaint. Each sentence reported becomes a test failure,
// but the reading goes on and the entries are still compared. A Failure thrown by read_terms is
// not caught here and would end the calling test, so text that must fail goes to failure()
// instead.
std::string read(std::string_view text) {
  std::string out;
  const auto report = [](std::string_view sentence) { ADD_FAILURE() << sentence; };
  for (const Term& t : read_terms(text, "t.txt", report)) out += shown(t) + "\n";
  return out;
}

// The lines reported, each as a line of its own, when the file fails.
std::string failure(std::string_view text) {
  std::string reported;
  std::set<std::string> lines;  // "t.txt:4"
  try {
    read_terms(text, "t.txt", [&](std::string_view sentence) {
      reported += std::string(sentence) + "\n";
      // The search starts at 6, just past "t.txt:", so it stops at the colon after the line number
      // and cuts "t.txt:4: ..." to "t.txt:4". As the set keeps one copy, two sentences about one
      // line count once.
      lines.emplace(sentence.substr(0, sentence.find(':', 6)));
    });
  } catch (const Failure& f) {
    const std::size_t count = lines.size();
    SCOPED_TRACE(text);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.message, "t.txt: " + (count == 1 ? std::string("a line") : std::to_string(count) + " lines") +
                             " to mend: nothing is printed");
    return reported;
  }
  // Reached when read_terms returns normally. No expected report equals this text, so a file
  // accepted where it should fail does not pass its comparison.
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
      {"# a comment\n\n   \nNavigation:\n\tlamps: LAMP\n\tkeeper\n",
       "Navigation@4 [] (lamps@5 [LAMP]; keeper@6 [KEEPER*])\n"},
      {"Vessels; see Ships and boats\n", "Vessels@1 [] {see Ships and boats ->}\n"},
      {"Harbour: HARBOUR; See Also  quay ; SEE  Ships\n", "Harbour@1 [HARBOUR] {also quay ->} {see Ships ->}\n"},
      {"  Odd   spacing  :  WORD\n", "no main entry"},
      {"Ratio 3\\:1\\; a \\#1 \\\\ back: RATIO\n", "Ratio 3:1; a #1 \\ back@1 [RATIO]\n"},
      {"Keeper: KEEPER\nLamp\nKeeper: KEEPERS; see Lamp\n  log: LOG\n",
       "Keeper@1 [KEEPER KEEPERS] {see Lamp -> 1} (log@4 [LOG])\nLamp@2 [LAMP*]\n"},
      {"Keeper:\n  log: LOG\n  log: LOGS\n", "Keeper@1 [] (log@2 [LOG LOGS])\n"},
      {"counterrevolutionaries\n", "counterrevolutionaries@1 [COUNTERREVOLUTIONARI*]\n"},
      {"no line end: WORD", "no line end@1 [WORD]\n"},
      // Three levels by indentation; each level's own indentation, whatever its parent's.
      {"Ships:\n  storms: STORM\n      at night: NIGHT\n      by day: DAY\n  harbour\nBoats\n"
       "    oars\n      long: LONG\n    log; see Ships, storms, by day\n",
       "Ships@1 [] (storms@2 [STORM] (at night@3 [NIGHT]; by day@4 [DAY]); harbour@5 [HARBOUR*])\n"
       "Boats@6 [BOATS*] (oars@7 [OARS*] (long@8 [LONG]); log@9 [] {see Ships, storms, by day -> 0 0 1})\n"},
      // A reference by text, by the index's order, to a sub-entry, and to a main entry
      // whose text has a comma; a word near "also" that begins an entry's text.
      {"Morgan, Joseph: MORGAN\n  letters: LETTERS\nM; see morgan joseph; see Morgan, Joseph, Letters\n"
       "Alsop, Joseph: ALSOP\nA; see Alsop, Joseph; see also Morgan, Joseph\n",
       "Morgan, Joseph@1 [MORGAN] (letters@2 [LETTERS])\nM@3 [] {see morgan joseph -> 0} "
       "{see Morgan, Joseph, Letters -> 0 0}\nAlsop, Joseph@4 [ALSOP]\n"
       "A@5 [] {see Alsop, Joseph -> 2} {also Morgan, Joseph -> 0}\n"},
      // Many commas, looked up in steps that do not multiply: no entry has the text.
      {"a: AA\n  a: AB\nB; see " + std::string(120, ',') + "z" + std::string(60, ',') + "\n",
       "a@1 [AA] (a@2 [AB])\nB@3 [] {see " + std::string(120, ',') + "z" + std::string(60, ',') + " ->}\n"},
      // Entries with pages between the entries of a circle of references break it.
      {"A; see B\nB: BEE; see A\n", "A@1 [] {see B -> 1}\nB@2 [BEE] {see A -> 0}\n"},
  };
  for (const Case& c : cases) {
    // This want is a marker, not an output. The row's leading blanks make its only line a
    // sub-entry with nothing above it, so the read throws and the text has to go through
    // failure(). A part of the sentence is enough here, as LinesThatCannotBeRead compares it in
    // full.
    if (c.want == "no main entry") {
      EXPECT_NE(failure(c.text).find("no main entry comes before it"), std::string::npos);
    } else {
      EXPECT_EQ(read(c.text), c.want) << c.text;
    }
  }
}

TEST(TermsFile, LinesThatCannotBeRead) {
  // Each want leaves out the first "t.txt:" and the last line break, which the loop at the end
  // adds. A row with two sentences therefore writes "t.txt:" itself before the second.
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
      {"A\n    b\n  c\n", "3: the indentation matches no level above: indent a sub-entry with the same blanks and "
                         "tabs as the sub-entries above it"},
      {"A\n  b\n\tc\n", "3: the indentation matches no level above: indent a sub-entry with the same blanks and "
                        "tabs as the sub-entries above it"},
      {"A\n  b\n    c\n      d\n", "4: a fourth level: an index has main entries, their sub-entries and theirs, no "
                                   "deeper"},
      {"Lamp: LAMP; see also lamp\n", "1: Lamp: 'see also lamp' refers to the entry itself"},
      {"Keeper\n  log: LOG; see Keeper, log\n", "2: Keeper, log: 'see Keeper, log' refers to the entry itself"},
      {"Keeper: KEEPER\nLamp: LAMP; see aslo Keeper\n",
       "2: Lamp: 'see aslo Keeper' names no entry: write 'see also' for a reference to look under as well"},
      {"Keeper: KEEPER\nLamp: LAMP; see Lamp; see aslo Keeper\n",
       "2: Lamp: 'see Lamp' refers to the entry itself\nt.txt:2: Lamp: 'see aslo Keeper' names no entry: write 'see "
       "also' for a reference to look under as well"},
      {"Keeper: KEEPER\nLamp: LAMP; SEE ALS Keeper\n",
       "2: Lamp: 'see ALS Keeper' names no entry: write 'see also' for a reference to look under as well"},
      {"Lamp: LAMP; see Alos Keeper\n",
       "1: Lamp: 'see Alos Keeper' names no entry: write 'see also' for a reference to look under as well"},
      {"A; see B\nB; see C\nC; see also A\n",
       "1: A: its references lead back to it through B (line 2), C (line 3), and none of them has pages of its own"},
      {"M:\n  x; see M, y\n  y; see M, x\n",
       "2: M, x: its references lead back to it through M, y (line 3), and none of them has pages of its own"},
  };
  // Comparing the whole report also shows that nothing more was said: the circle of A, B and C is
  // reported once, at A's line, and not again for B and C.
  for (const auto& [text, want] : cases) EXPECT_EQ(failure(text), "t.txt:" + want + "\n") << text;
}

// Every line that cannot be read is reported, in the order of the lines, the lines under
// one of them left where they are.
TEST(TermsFile, EveryFaultReported) {
  EXPECT_EQ(failure("Lamp: LAMP; see Lamp\nWell known: WELL-KNOWN\n  sub: SUB\n    subsub\n\tbad\n"
                    "Fine: FINE\nNew York\n"),
            "t.txt:1: Lamp: 'see Lamp' refers to the entry itself\n"
            "t.txt:2: 'WELL-KNOWN' is not an index word: an index word is letters A to Z alone\n"
            "t.txt:5: the indentation matches no level above: indent a sub-entry with the same blanks and "
            "tabs as the sub-entries above it\n"
            "t.txt:7: 'New York' is not a word of letters A to Z: write the entry, a colon and its index "
            "words (New York: WORD...)\n");
}

}  // namespace
}  // namespace tq
