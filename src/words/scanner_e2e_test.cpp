// The scan through the real binary: which words reach the index, and with which pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::run_console;
using testing::Sandbox;

// One run of the program and the index it should leave. Members after the text can be left out
// from the end, so a case names an omit list only when it needs its own.
struct ScanCase {
  const char* what;
  std::string text;
  // The arguments go by position, and a lone "/" keeps a place at its default: {"/", "-2"} sets
  // the first page, {"/", "/", "3"} the lines per page.
  std::vector<std::string> more_args;  // after the source path
  std::string index;                   // the whole index file; "" for none
  std::string omit = testing::omit_words;
};

// The index file a text gives with the case's omit file.
std::string index_of(const ScanCase& c, std::string* console = nullptr) {
  // Each call makes its own sandbox, since a BOOK.tql found in it at the end is taken for this
  // run's index.
  Sandbox box;
  box.write("TALQUILL.OMT", c.omit);
  box.write("BOOK.TXT", c.text);
  std::vector<std::string> args{"BOOK.TXT"};
  args.insert(args.end(), c.more_args.begin(), c.more_args.end());
  const auto r = box.run(args);
  // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns a string.
  EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
  // Assigned, not appended, so a test can pass the same string for several runs. substr throws if
  // the output is shorter than the banner.
  if (console) *console = r.out.substr(banner.size());
  // A missing index reads as "", the same as one that is there but empty.
  return box.exists("BOOK.tql") ? box.read("BOOK.tql") : "";
}

// A word is filed before the byte that ends it counts for the page. At three lines per page, the
// newline after "six" takes the line number from 3 to 4, which is 3 + 1: SIX stays on page 1 and
// page 2 begins. The form feed then begins page 3, where TEN falls.
TEST(ScanE2E, WordsAndPages) {
  // An opening quote marks a word just as an apostrophe does, so 'hand' loses its D and 'were' is
  // trimmed to WE, too short to keep. In the 64 KB case, 5 letters, 65530 blanks and the
  // apostrophe make 65536 bytes, so the mark must outlast the chunk for TWERE to become TWE.
  const ScanCase cases[] = {
      {"form feeds end pages; a word before one keeps its page",
       "index\fpage two words\f\fafter", {},
       index_line("AFTER", 4) + index_line("INDEX", 1) + index_line("PAGE", 2) +
           index_line("TWO", 2) + index_line("WORDS", 2)},
      {"three lines per page, then a form feed",
       "one\ntwo\nsix\n\ften", {"/", "/", "3"},
       index_line("ONE", 1) + index_line("SIX", 1) + index_line("TEN", 3) + index_line("TWO", 1)},
      {"a form feed restarts the line count",
       "aaa\nbbb\fccc\nddd\neee\nfff", {"/", "/", "3"},
       index_line("AAA", 1) + index_line("BBB", 1) + index_line("CCC", 2) + index_line("DDD", 2) +
           index_line("EEE", 2) + index_line("FFF", 3)},
      {"contractions and quotes",
       "shouldn't they're you've we'll can't I'm he'd you'd've it's dog's 'yes' 'hand' 'were' "
       "John's",
       {},
       index_line("DOGS", 1) + index_line("HAN", 1) + index_line("ITS", 1) +
           index_line("JOHNS", 1) + index_line("SHOULD", 1) + index_line("THEY", 1) +
           index_line("YES", 1) + index_line("YOU", 1) + index_line("YOUD", 1)},
      {"a closing quote after a full stop leaves no trace; one before a word marks it",
       "He said 'stop.' Then left 'cold'", {},
       index_line("COL", 1) + index_line("LEFT", 1) + index_line("SAID", 1) +
           index_line("STOP", 1) + index_line("THEN", 1)},
      {"an apostrophe outside a word does not mark the next one",
       "He said 'stop.' Were", {},
       index_line("SAID", 1) + index_line("STOP", 1) + index_line("WERE", 1)},
      {"the first and last letters of the alphabet are letters",
       "zebra Zulu adze Apex", {},
       index_line("ADZE", 1) + index_line("APEX", 1) + index_line("ZEBRA", 1) + index_line("ZULU", 1)},
      {"hyphens join, but not across a line end",
       "well-known word--word exam-\nple - x", {},
       index_line("EXAM", 1) + index_line("PLE", 1) + index_line("WELLKNOWN", 1) +
           index_line("WORDWORD", 1)},
      {"digits and bytes from 128 up split words",
       "abc123def 1990s caf\xe9ine \x80zz\xffyyy", {},
       index_line("ABC", 1) + index_line("CAF", 1) + index_line("DEF", 1) + index_line("INE", 1) +
           index_line("YYY", 1)},
      {"carriage returns are dropped wherever they stand",
       "al\rpha\r\nbeta\r\n", {},
       index_line("ALPHA", 1) + index_line("BETA", 1)},
      {"without a line count, lines never end a page, however many",
       std::string(70000, '\n') + "anchor", {}, index_line("ANCHOR", 1)},
      {"lines ended by a carriage return alone join and never count",
       "one\rtwo\rsix\r", {"/", "/", "1"},
       index_line("ONETWOSIX", 1)},
      {"a Ctrl-Z ends the data", "before\x1a after\n\fmore", {}, index_line("BEFORE", 1)},
      {"a Ctrl-Z ends the data however much follows it",
       "anchor\x1a" + [] {
         // Stops at 10000 copies of seven bytes, more than one 64 KB read holds. Any copy that was
         // scanned would add ZEPHYR to the index.
         std::string more;
         while (more.size() < 70000) more += "zephyr ";
         return more;
       }(),
       {}, index_line("ANCHOR", 1)},
      {"an apostrophe that ends the first 64 KB read starts the word of the next",
       "ships" + std::string((1 << 16) - 6, ' ') + "'twere harbour, ledger after ledger, ledger upon ledger, log after log",
       {},
       index_line("AFTER", 1) + index_line("HARBOUR", 1) + index_line("LEDGER", 1) + index_line("LOG", 1) +
           index_line("SHIPS", 1) + index_line("TWE", 1) + index_line("UPON", 1)},
      {"the last word needs no line end", "alpha omega", {},
       index_line("ALPHA", 1) + index_line("OMEGA", 1)},
      {"an empty file gives no index", "", {}, ""},
      {"case does not matter; the omit list and short words drop", "Index INDEX index The of AND",
       {}, index_line("INDEX", 1)},
      {"an omit entry of ten letters omits its word", "harbourage ledger", {},
       index_line("LEDGER", 1), "HARBOURAGE\n"},
      {"Roman numerals of I, V and X alone drop", "xiv mix vivid iiii XVX civic", {},
       index_line("CIVIC", 1) + index_line("MIX", 1) + index_line("VIVID", 1)},
      {"word lengths",
       "abcdefghijklmnopqrst abcdefghijklmnopqrstuvwxy cat ox", {},
       index_line("ABCDEFGHIJKLMNOPQRST", 1) + index_line("CAT", 1)},
      {"words that differ only in their 20th letter are two words",
       "abcdefghijklmnopqrsa abcdefghijklmnopqrsb", {},
       index_line("ABCDEFGHIJKLMNOPQRSA", 1) + index_line("ABCDEFGHIJKLMNOPQRSB", 1)},
      {"CAT before CATS, and each page once",
       "cats cat\fcat cat cats", {},
       index_line("CAT", 1, ",2") + index_line("CATS", 1, ",2")},
  };
  for (const auto& c : cases) EXPECT_EQ(index_of(c), c.index) << c.what;
}

// The page number is unsigned and 16 bits wide, so -2 is held as 65534 and three form feeds take
// it through 65535 and 0 to 1.
TEST(ScanE2E, NegativeFirstPageCountsThroughZero) {
  const ScanCase c{"", "aaa\fbbb\fccc\fddd\feee", {"/", "-2"}, ""};
  std::string console;
  EXPECT_EQ(index_of(c, &console),
            index_line("AAA", -2) + index_line("BBB", -1) + index_line("CCC", 0) +
                index_line("DDD", 1) + index_line("EEE", 2));
  // Takes the first page, the last page and the initials of the indexed words. It must follow the
  // check above, whose run fills console.
  EXPECT_EQ(console, run_console(-2, 2, "ABCDE", "BOOK.tql"));
}

// Pages are ordered by their strings. '*' sorts before '9', so the stars come first and 9999
// follows; pages 10000 and 10001 share one entry. The 0 given to index_line only holds the place
// that the stars overwrite.
TEST(ScanE2E, PagesThatDoNotFitShowAsStars) {
  // Page 10000 and page -1000 need five characters; every such page reads "****".
  EXPECT_EQ(index_of({"", "ledger\fledger\fledger", {"/", "9999"}, ""}),
            index_line("LEDGER", 0, ",9999").replace(21, 4, "****"));
  // Here too the stars come first, as '*' sorts before the '-' of "-999". A page after the first
  // is printed as its unsigned number: 65536 - 999 = 64537.
  EXPECT_EQ(index_of({"", "ledger\fledger", {"/", "-1000"}, ""}),
            index_line("LEDGER", 0, ",64537").replace(21, 4, "****"));  // -999 as unsigned
  // A page string of blanks and digits sorts before the stars: then they are a further page.
  EXPECT_EQ(index_of({"", "ledger" + std::string(9999, '\f') + "ledger", {}, ""}),
            index_line("LEDGER", 1, ",****"));
}

TEST(ScanE2E, LongWordsAreTrimmedAndTestedWhole) {
  // A word holds its first 20 letters and its last two. In the 54 letters that end in "n't", those
  // two are NT, and the trim leaves A to T. After 21 X, the A is the 22nd letter; the 24th pushes
  // it out, and from then on only dropped_not_roman tells the word from a numeral.
  const ScanCase cases[] = {
      // The trim cuts the word's true ending, which lies beyond its 20th letter.
      {"", "abcdefghijklmnopqrs're", {}, index_line("ABCDEFGHIJKLMNOPQRS", 1)},
      {"", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzn't", {},
       index_line("ABCDEFGHIJKLMNOPQRST", 1)},
      {"", std::string(21, 'x') + "'re ledger", {}, index_line("LEDGER", 1)},  // 21 X: a numeral
      // A long word of short runs, joined by hyphens: its runs past the 22nd letter slide.
      {"", "sea-wall-sea-wall-sea-wall-sea-wall-sea-wall-sea-walls", {},
       index_line("SEAWALLSEAWALLSEAWAL", 1)},
      // One letter other than I, V and X anywhere makes the word no numeral.
      {"", std::string(30, 'x') + "a " + std::string(30, 'x') + " " + std::string(25, 'i') +
               "v" + std::string(25, 'i'),
       {}, index_line(std::string(20, 'X'), 1)},
      // Also when the letter fell out of the word's 22 held letters before its end; the
      // long numeral after that word is dropped again.
      {"", std::string(21, 'x') + "axxx " + std::string(25, 'v'), {},
       index_line(std::string(20, 'X'), 1)},
  };
  // These cases have no name, so a failure prints the text.
  for (const auto& c : cases) EXPECT_EQ(index_of(c), c.index) << c.text;
}

TEST(ScanE2E, PageMessagesFollowTheCount) {
  // Page 2 comes from the line count and page 3 from the form feed, so both ways of ending a page
  // must give a message.
  const ScanCase c{"", "one\ntwo\nsix\n\ften", {"/", "/", "3"}, ""};
  std::string console;
  index_of(c, &console);
  EXPECT_EQ(console, run_console(1, 3, "OST", "BOOK.tql"));
  // With no lines per page set, the closing newline begins no page, and page 1 is first and last.
  const ScanCase no_pages{"", "no form feed here\n", {}, ""};
  index_of(no_pages, &console);
  EXPECT_EQ(console, run_console(1, 1, "FH", "BOOK.tql"));
}

}  // namespace
}  // namespace tq
