// tqprint reading a text itself (--text) on a short book of our own: phrases, over a
// page end and with a possessive, items that must all be on a page, words printed as the
// text writes them (capitals, accents), the suggested terms file and its round trip,
// and every message with its line. The King James text is in kjv_text_e2e_test.cpp.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::RunResult;
using testing::Sandbox;

// Four pages. "Teodor / Brann" runs over the end of page 2; "Grey Heron's" is a
// possessive; Zürich, Émile and Café are UTF-8.
constexpr std::string_view harbour_book =
    "Captain Mara Voss came into Port Ellery at dawn. The harbour master, old Teodor Brann,\n"
    "counted the ships. Mara's ship was the Grey Heron; its hold smelled of tar and salt.\n"
    "\f"
    "The Duke of Ellery watched from the quay, and so did Teodor\n"
    "\f"
    "Brann, who climbed to the lighthouse. The lantern burned; the Grey Heron's crew sang\n"
    "in the Café Zürich, where Émile Durand, the cook, kept the lantern lit by the quay.\n"
    "\f"
    "At night the quay was quiet. Mara Voss walked there alone, and the lantern burned over\n"
    "the harbour. The Duke's men came down to the quay with lanterns; Durand followed.\n";

// GoogleTest builds a new fixture for each test, so each starts from its own sandbox holding the
// book, an empty omit file and an empty tmp, and does not see the files another test wrote.
class HarbourTextE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("harbour.txt", harbour_book);
    box_.write("TALQUILL.OMT", "");  // every word kept, as tqbook's runs here with empty.omt
    box_.mkdir("tmp");
    // The working files of a text read whole, as tqbook's for standard output (under
    // Wine, the prefix's own).
    if (!testing::testing_windows_binary()) in_box_.env = {"TMPDIR=" + box_.path("tmp")};
  }

  // Takes the arguments by value because it puts two layout options in front of them. The expected
  // outputs depend on both: consecutive pages are listed one by one, as in "quay, 2, 3, 4", and
  // the entries follow each other with no heading between them.
  RunResult print(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--ranges", "0", "--no-headings"});
    return testing::run_tqprint(box_, args, in_box_);
  }

  Sandbox box_;
  testing::RunOptions in_box_;
};

TEST_F(HarbourTextE2E, PhrasesAllOfAndWordsHaveThePagesOfTheText) {
  // A blank between items means either of them, "&" means both on one page, and "&" binds first.
  // In the café entry, "Grey Heron" & CAFE gives page 3 and LANTERNS alone gives page 4, hence 3,
  // 4; bound the other way, page 4 would be lost, as the Grey Heron is not on it. The phrase "grey
  // heron" shows that capitals and the number of blanks do not matter, and it matches the
  // possessive on page 3.
  box_.write("terms.txt",
             "Teodor Brann: \"Teodor Brann\"\n"
             "Grey Heron: \"grey  heron\"\n"
             "Mara Voss: \"Mara Voss\"\n"
             "Duke of Ellery: \"Duke of Ellery\"\n"
             "Lanterns on the quay: LANTERN & QUAY\n"
             "The Heron at the café: \"Grey Heron\" & CAFE LANTERNS\n"
             "harbour\n"
             "mara\n"
             "durand\n"
             "Zurich\n");
  const RunResult r = print({"--terms", "terms.txt", "--text", "harbour.txt"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Teodor Brann has both pages of its break, 2 and 3, besides page 1. The entry Zurich is printed
  // Zürich, as the text has it. Capitals do not affect the order: harbour stands between Grey
  // Heron and Lanterns.
  EXPECT_EQ(r.out,
            "Duke of Ellery, 2\n"
            "Durand, 3, 4\n"
            "Grey Heron, 1, 3\n"
            "harbour, 1, 4\n"
            "Lanterns on the quay, 3, 4\n"
            "Mara, 1, 4\n"
            "Mara Voss, 1, 4\n"
            "Teodor Brann, 1, 2, 3\n"
            "The Heron at the café, 3, 4\n"
            "Zürich, 3\n");
}

TEST_F(HarbourTextE2E, EveryWordIsPrintedAsTheTextWritesIt) {
  const RunResult r = print({"--text", "harbour.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The line breaks on both sides make the whole line match, so "Heron, 1" cannot be found inside
  // a longer entry. Heron and Herons are two entries because the possessive on page 3 is indexed
  // as a word of its own without its apostrophe, though the phrase in the test above finds it as
  // Heron.
  for (const char* entry : {"\nBrann, 1, 3\n", "\nCafé, 3\n", "\nDurand, 3, 4\n", "\nÉmile, 3\n", "\nHeron, 1\n",
                            "\nHerons, 3\n", "\nlantern, 3, 4\n", "\nquay, 2, 3, 4\n", "\nTeodor, 1, 2\n", "\nZürich, 3\n"}) {
    EXPECT_NE(r.out.find(entry), std::string::npos) << entry << r.out;
  }
  // Capitalised at a sentence's start alone: small letters. --case forces one form.
  EXPECT_NE(r.out.find("\nmaras, 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nthe, 1, 2, 3, 4\n"), std::string::npos);
  // Lower case takes the accents off as well: the Zürich found above is zurich here.
  const RunResult small = print({"--case", "lower", "--text", "harbour.txt"});
  EXPECT_NE(small.out.find("\nzurich, 3\n"), std::string::npos);
  EXPECT_NE(small.out.find("\nteodor, 1, 2\n"), std::string::npos);
}

TEST_F(HarbourTextE2E, TheSuggestedTermsPrintAsTheyAre) {
  // The number 3 limits the last section alone, which ends after the, and, quay; the ten names
  // above it are not counted. This run does not go through print(), so it has none of the layout
  // options.
  const RunResult s = testing::run_tqprint(box_, {"--suggest", "--suggest-words", "3", "--text", "harbour.txt"}, in_box_);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.err, "");
  // Entries with the same count are in alphabetical order, É taken as E. The counts can be lower
  // than the pages printed afterwards: Duke says 1 page here and prints 2, 4 below, and Teodor
  // Brann says 1 and prints 1, 2, 3.
  EXPECT_EQ(s.out,
            "# Entries suggested for harbour.txt: edit them, then print the index with\n"
            "#   tqprint --terms FILE --text harbour.txt\n"
            "\n"
            "# Names and name phrases of the text, the most cited first.\n"
            "# 2 pages\nGrey Heron: \"Grey Heron\"\n"
            "# 2 pages\nMara Voss: \"Mara Voss\"\n"
            "# 1 page\nCafé Zürich: \"Café Zürich\"\n"
            "# 1 page\nDuke: \"Duke\"\n"
            "# 1 page\nDuke of Ellery: \"Duke of Ellery\"\n"
            "# 1 page\nDurand: \"Durand\"\n"
            "# 1 page\nÉmile Durand: \"Émile Durand\"\n"
            "# 1 page\nPort Ellery: \"Port Ellery\"\n"
            "# 1 page\nTeodor: \"Teodor\"\n"
            "# 1 page\nTeodor Brann: \"Teodor Brann\"\n"
            "\n"
            "# The text's other words that are on the most pages.\n"
            "# 4 pages\nthe\n"
            "# 3 pages\nand\n"
            "# 3 pages\nquay\n");
  box_.write("suggested.txt", s.out);
  // The suggestions are used unedited, their "#" lines being comments in a terms file. An empty
  // error output here means that no suggested phrase or word was reported as not in the text.
  const RunResult r = print({"--terms", "suggested.txt", "--text", "harbour.txt"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Teodor Brann, 1, 2, 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Duke, 2, 4\n"), std::string::npos) << r.out;
}

TEST_F(HarbourTextE2E, TheTextsPagesAreTqbooksAndIndexFilesMustAgree) {
  box_.write("empty.omt", "");
  // Makes harbour.tql, which the runs below read. The empty omit file has tqbook keep every word,
  // as the empty TALQUILL.OMT does for tqprint; with different lists the two outputs could not be
  // equal.
  ASSERT_EQ(testing::run_tqbook(box_, {"-q", "--omit", "empty.omt", "harbour.txt"}).status, 0);
  const RunResult book = print({"--case", "lower", "harbour.tql"});
  ASSERT_EQ(book.status, 0) << book.err;
  // Given a text and index files together, tqprint compares their pages, and agreement shows as no
  // message. Both runs ask for lower case because the text would otherwise bring its own capitals
  // and accents into the output.
  const RunResult text = print({"--case", "lower", "--text", "harbour.txt", "harbour.tql"});
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.out, book.out);
  box_.write("terms.txt", "quay\nTeodor Brann: \"Teodor Brann\"\n");
  // Starting at page 3 moves quay from 2, 3, 4 to 4, 5, 6, while harbour.tql was made starting at
  // 1. The message names one word as evidence: QUAY, the only single word in terms.txt, or, in the
  // run without --terms, ALONE, the first of the text's words by the alphabet.
  const std::string wrong =
      "tqprint: harbour.txt read with --first-page 3 and form feeds alone puts QUAY on other pages than the index "
      "files do: give the page settings its index was made with (--first-page, --lines-per-page), or its own index "
      "files\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--terms", "terms.txt"}, {}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--first-page", "3", "--text", "harbour.txt", "harbour.tql"});
    const RunResult r = print(all);
    EXPECT_EQ(r.status, 1);
    // The pages are compared before anything is printed, so a disagreement leaves no partial index
    // on the output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, args.empty() ? "tqprint: harbour.txt read with --first-page 3 and form feeds alone puts ALONE on "
                                    "other pages than the index files do: give the page settings its index was made "
                                    "with (--first-page, --lines-per-page), or its own index files\n"
                                  : wrong);
  }
  // Counted by lines too, as tqbook's LINES_PER_PAGE: two lines a page, and a form feed
  // after a full page begins one more.
  const RunResult lines = print({"--lines-per-page", "2", "--first-page", "-1", "--terms", "terms.txt", "--text",
                                 "harbour.txt"});
  // The first two lines are page -1. They fill it, so page 0 begins, and the form feed goes on to
  // page 1 with the Duke's single line. The next form feed gives page 2, whose two lines fill it;
  // page 3 begins, and the form feed moves to page 4. Hence quay on 1, 2, 4. Teodor Brann is on -1
  // and across 1 and 2, and the negative page is printed last.
  EXPECT_EQ(lines.out, "quay, 1, 2, 4\nTeodor Brann, 1, 2, -1\n");
}

// The word and page rule at its edges: every text gives the index tqbook gives it.
// Without --omit, the text's words are left out as tqbook leaves them out: those of
// TALQUILL.OMT in the current directory, else those of the list built in.
TEST_F(HarbourTextE2E, WithoutOmitTheTextLeavesOutWhatTqbookDoes) {
  // The empty string stands for no omit file, so that round uses the built-in list. Each round
  // makes its own sandbox, because the fixture's holds an empty TALQUILL.OMT, which would keep
  // every word in both programs.
  for (const char* omit_file : {"", "HARBOUR\nLANTERN\nQUAY\n"}) {
    Sandbox box;
    box.write("harbour.txt", harbour_book);
    if (*omit_file) box.write("TALQUILL.OMT", omit_file);
    box.mkdir("tmp");
    testing::RunOptions opt;
    if (!testing::testing_windows_binary()) opt.env = {"TMPDIR=" + box.path("tmp")};
    ASSERT_EQ(testing::run_tqbook(box, {"-q", "harbour.txt"}, opt).status, 0);
    const RunResult book = testing::run_tqprint(box, {"--case", "lower", "harbour.tql"}, opt);
    const RunResult text = testing::run_tqprint(box, {"--case", "lower", "--text", "harbour.txt"}, opt);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, book.out) << (*omit_file ? "with TALQUILL.OMT" : "with the built-in list");
    // Equal outputs alone would also come from two programs that both ignored the list, so one
    // listed word is checked to be absent: quay with the file, the with the built-in list. The
    // line break and comma keep "the" from matching inside another entry.
    EXPECT_EQ(text.out.find(*omit_file ? "quay" : "\nthe,"), std::string::npos) << "a word left out printed";
  }
}

TEST_F(HarbourTextE2E, EdgesOfTheWordRuleGiveTqbooksIndex) {
  // Longer than the 20 letters an index word keeps, so the endings n't, 'd and abc added to it
  // below all fall past the cut.
  const std::string long_word(25, 'q');
  // Some literals are split because a hex escape takes in every hex digit after it: "\xbc"
  // followed directly by "ber" would read the b and e as part of the number. The last text gives
  // its length, 22, because a string built from the pointer alone would end at the zero byte after
  // "nul".
  const std::string cases[] = {
      "shouldn't we'll they're I'd don't can't o'clock 'tis ships' keeper's\n",
      "well-known -dash- semi-\ncolon XIV xiv mix Vivid\r\nCR\rin\rword\n",
      long_word + "n't " + long_word + "'d " + long_word + "abc\n",
      "before\x1a after the Ctrl-Z\n",
      "\xc3\xbc" "ber Stra\xc3\x9f" "e \xc5\x92" "uvre \xe2\x80\x99tis caf\xc3\xa9\xe2\x80\x94" "bar na\xc3\xaf" "ve\n",
      std::string("nul\0byte\f\fthree pages\n", 22),
  };
  box_.write("empty.omt", "");
  for (const std::string& text : cases) {
    box_.write("edge.txt", text);
    // Each text is indexed twice, once with the default pages and once from page -2 with one line
    // a page, which takes the numbering through negative pages. tqbook takes the two numbers as
    // plain arguments after the file, tqprint as named options.
    for (const std::vector<std::string>& pages : {std::vector<std::string>{}, {"-2", "1"}}) {
      std::vector<std::string> book = {"-q", "--omit", "empty.omt", "edge.txt"};
      book.insert(book.end(), pages.begin(), pages.end());
      ASSERT_EQ(testing::run_tqbook(box_, book).status, 0);
      const RunResult indexed = print({"--case", "lower", "edge.tql"});
      std::vector<std::string> args = {"--case", "lower", "--text", "edge.txt"};
      if (!pages.empty()) args.insert(args.end(), {"--first-page", pages[0], "--lines-per-page", pages[1]});
      const RunResult read = print(args);
      EXPECT_EQ(read.out, indexed.out) << text;
      // The index has the same name in every round. Removing it keeps a round in which tqbook
      // wrote nothing from being compared with the index of the round before.
      box_.remove("edge.tql");
    }
  }
}

TEST_F(HarbourTextE2E, EveryMistakeIsReportedWithItsLine) {
  box_.write("phrases.txt", "harbour\nTeodor Brann: \"Teodor Brann\"\n  the Heron: QUAY & \"grey heron\"\n");
  box_.write("empty.omt", "");
  ASSERT_EQ(testing::run_tqbook(box_, {"-q", "--omit", "empty.omt", "harbour.txt"}).status, 0);
  const RunResult no_text = print({"--terms", "phrases.txt", "harbour.tql"});
  EXPECT_EQ(no_text.status, 1);
  EXPECT_EQ(no_text.out, "");
  EXPECT_EQ(no_text.err,
            "tqprint: phrases.txt:2: \"Teodor Brann\" is a phrase, which is found in the text itself\n"
            "tqprint: phrases.txt:3: \"grey heron\" is a phrase, which is found in the text itself\n"
            "tqprint: phrases.txt names phrases: give the text they are found in with --text BOOK.TXT\n");
  box_.write("bad.txt",
             "Open: \"Teodor Brann\n"
             "Lone: & QUAY\n"
             "End: QUAY &\n"
             "Twice: QUAY & & CAFE\n"
             "Empty: \"\" QUAY\n"
             "Fine: \"Mara Voss\"\n"
             "Missing: \"Mara Brann\" QUAY & HARBOR\n");
  const RunResult bad = print({"--terms", "bad.txt", "--text", "harbour.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "tqprint: bad.txt:1: a phrase is not closed: end it with a double quote\n"
            "tqprint: bad.txt:2: '&' joins two items: give a word or a phrase on each side of it\n"
            "tqprint: bad.txt:3: '&' joins two items: give a word or a phrase on each side of it\n"
            "tqprint: bad.txt:4: '&' joins two items: give a word or a phrase on each side of it\n"
            "tqprint: bad.txt:5: the phrase \"\" has no word: give its words between the quotes\n"
            "tqprint: bad.txt: 5 lines to mend: nothing is printed\n");
  // The same two readable lines in a file of their own. Mara and Brann are both in the book but
  // not side by side, and QUAY is there but HARBOR, spelt without the u, is not, so neither item
  // has a page. Unlike a line that cannot be read, this only drops the entry: the other one is
  // printed and the status is 0.
  box_.write("missing.txt", "Fine: \"Mara Voss\"\nMissing: \"Mara Brann\" QUAY & HARBOR\n");
  const RunResult missing = print({"--terms", "missing.txt", "--text", "harbour.txt"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "Fine, 1, 4\n");
  EXPECT_EQ(missing.err,
            "tqprint: missing.txt:2: Missing: \"Mara Brann\" is not in the text\n"
            "tqprint: missing.txt:2: Missing: HARBOR is not in the text\n"
            "tqprint: missing.txt:2: Missing: nothing to print; left out\n");
}

TEST_F(HarbourTextE2E, WrongCommandsAreRefusedBeforeAnyOutput) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--suggest", "harbour.tql"}, "tqprint: --suggest finds its entries in the text: give it with --text BOOK.TXT\n"},
      {{"--suggest", "--terms", "t.txt", "--text", "harbour.txt"},
       "tqprint: --suggest writes a terms file: leave --terms out\n"},
      {{"--fold", "--text", "harbour.txt"},
       "tqprint: --fold finds a word's forms in index files: give the text's index files too, or leave --fold out\n"},
      {{"--text", "nothing.txt"}, "tqprint: cannot open nothing.txt: No such file or directory\n"},
      {{"--first-page", "x", "--text", "harbour.txt"},
       "tqprint: invalid argument 'x' for '--first-page': give a number\nTry 'tqprint --help' for more information.\n"},
      {{"--suggest-words", "-1", "--suggest", "--text", "harbour.txt"},
       "tqprint: invalid argument '-1' for '--suggest-words': give how many words to suggest\nTry 'tqprint --help' "
       "for more information.\n"},
  };
  // The struct has no name, so its type is taken from an element of the array; decltype gives a
  // const reference, and both parts must come off before a vector can hold it. The copy is needed
  // because the array cannot take the extra row, which names a device that Windows does not have.
  std::vector<std::remove_cvref_t<decltype(cases[0])>> all(std::begin(cases), std::end(cases));
  if (!testing::testing_windows_binary()) {
    all.push_back({{"--text", "/dev/null"},
                   "tqprint: /dev/null is not an ordinary file, and a text printed without --terms is read twice: "
                   "save it to a file and give that\n"});
  }
  for (const auto& c : all) {
    // Run without print(), so that the arguments of the row are the whole command.
    const RunResult r = testing::run_tqprint(box_, c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // Nothing made, nothing left.
  EXPECT_EQ(box_.files(),
            (testing::Files{{"TALQUILL.OMT", ""}, {"harbour.txt", std::string(harbour_book)}, {"tmp/", ""}}));
}

// A text in another encoding: read byte by byte as before, with one warning from each
// program, the same count.
TEST_F(HarbourTextE2E, ATextThatIsNotUtf8IsReadByteByByteWithOneWarning) {
  // Five words hold a byte that is not UTF-8, and each is cut there: the first leaves M and nner,
  // the last Z and rich. The pieces M, e and Z are missing from the output expected below, which
  // has no entry of a single letter.
  box_.write("latin1.txt", "M\xe4nner \xfc" "ber Stra\xdf" "e und Caf\xe9 Z\xfcrich\n");
  box_.write("empty.omt", "");
  // The part of the warning both programs share; each check puts the program's name and the file
  // in front of it. Comparing the whole error output also shows that the warning comes once, not
  // once for each word.
  const std::string warning =
      " is not UTF-8: 5 words are cut where a byte of another encoding stands in it; convert the text to UTF-8 "
      "as the guide's recipe \"A text in another encoding\" does, and index it again\n";
  const RunResult book = testing::run_tqbook(box_, {"-q", "--omit", "empty.omt", "-o", "-", "latin1.txt"}, in_box_);
  EXPECT_EQ(book.status, 0);
  EXPECT_EQ(book.err, "tqbook: latin1.txt" + warning);
  // With "-o -" the index goes to standard output, where its first entry is the piece BER in
  // capitals. tqprint below gives the same piece in small letters, as the text has it.
  EXPECT_EQ(book.out.substr(0, 3), "BER");
  const RunResult text = print({"--text", "latin1.txt"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "tqprint: latin1.txt" + warning);
  EXPECT_EQ(text.out, "ber, 1\nCaf, 1\nnner, 1\nrich, 1\nStra, 1\nund, 1\n");
}

}  // namespace
}  // namespace tq
