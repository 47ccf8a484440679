// The run driver through the real binary: banner, usage, arguments, final message.
#include <gtest/gtest.h>

#include <string>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Files;
using testing::omit_words;
using testing::Sandbox;
using testing::write_omit;

// A std::string, so that expected outputs can be built with + after it. An index run prints the
// banner before it reads the omit file or opens the source, so the messages about either come
// after it.
const std::string banner_text(banner);

// The usage is spelled out here rather than taken from usage_text, so a change to the shown words
// fails this test. The request is decided before any settings are made or files opened, which is
// why an empty sandbox is enough.
TEST(RunE2E, NoArgumentPrintsBannerAndUsageAndOpensNothing) {
  const std::string usage =
      "\n\tUsage:\n"
      "talquill c:dirsourcefi.le [c:destdir] [beg_page_no] [linesperpage]\n\n"
      "As shown above, to run this program you must type \"talquill\" followed by\n"
      "\t\t           the needed arguments.\n"
      "The FIRST argument (sourcefile) is REQUIRED. Give the drive & directory as\n"
      "                needed.  The other 3 arguments are optional.\n"
      "The SECOND argument (destdir) can be used to designate the destination drive\n"
      " & directory for where you want the output files created by this program.\n"
      "If you give another filename here, it will be ignored.  If this argument is\n"
      " NOT given or a slash (/) is used in its place the drive & directory of the\n"
      "sourcefile will be used.  The slash may be typed to indicate that you want\n"
      "                to use the default settings for the argument.\n"
      "The THIRD argument can be used to set the beginning page number.  The\n"
      "default is 1 and can be replaced with any number you want or the slash (/)\n"
      "  for the default of 1.  See the manual file on this disk for more detail.\n"
      "The FOURTH argument can be used to designate the number of lines per page\n"
      " so that TALLYQUILL can calculate when the next page number should occur.\n"
      "   This argument should only be given if your texts do not use ASCII 12\n"
      "                            for new page breaks.\n";
  Sandbox box;  // no omit file: it is not needed
  const auto r = box.run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner_text + usage);
  EXPECT_TRUE(r.out.starts_with("TALLYQUILL v.1.0, the Index Developer for ASCII files.\n"));
  // Equal first and last positions mean a single line end, since the check above has already found
  // one. Whatever follows the banner must bring its own: the usage begins with one, while an error
  // message follows straight on.
  EXPECT_EQ(banner_text.find('\n'), banner_text.rfind('\n'));  // the credit line has no end
  EXPECT_TRUE(box.files().empty());
}

// --help and --version as the first argument, and only exactly so: anywhere else, or
// spelled otherwise, an argument is what it always was.
TEST(RunE2E, HelpAndVersionAsTheFirstArgumentOnly) {
  const std::string usage = banner_text + std::string(usage_text);
  // A run from page 1 that ends on page 1, with entries under A and its index in BOOK.tql.
  const std::string done = banner_text + testing::run_console(1, 1, "A", "BOOK.tql");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string index = "";  // the index file the run makes; "" for none
    std::string word = "";   // its one entry, on page 1
  };
  // The sandbox holds sources named --help and --version, so a leading ./ is enough to have them
  // indexed, while --he and -help match no file. An index name keeps eight characters of the
  // source's: --version gives --versio.tql. In the third place --version stands for the first page
  // and, being no number, leaves it at 1.
  const Case cases[] = {
      {{"--help"}, usage},
      {{"--help", "BOOK.TXT"}, usage},
      {{"--version"}, version_text("talquill")},
      {{"--version", "out/", "5"}, version_text("talquill")},
      {{"./--help"}, banner_text + testing::run_console(1, 1, "H", "./--help.tql"), "--help.tql", "HARBOUR"},
      {{"./--version"}, banner_text + testing::run_console(1, 1, "V", "./--versio.tql"), "--versio.tql", "VESSEL"},
      {{"BOOK.TXT", "--help"}, done, "BOOK.tql", "ANCHOR"},  // a destination: the current directory
      {{"BOOK.TXT", "/", "--version"}, done, "BOOK.tql", "ANCHOR"},
      {{"--he"}, banner_text + "CANNOT OPEN FILE: --he"},
      {{"-help"}, banner_text + "CANNOT OPEN FILE: -help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", "anchor\n");
    box.write("--help", "harbour\n");
    box.write("--version", "vessel\n");
    const Files before = box.files();
    const auto r = box.run(c.args);
    // The expected status follows from the expected output: 1 when an error comes right after the
    // banner, otherwise 0.
    EXPECT_EQ(r.status, c.out.starts_with(banner_text + "CANNOT") ? 1 : 0);
    EXPECT_EQ(r.out, c.out);
    Files after = box.files();
    if (!c.index.empty()) {
      // An index that was not made reads as an empty text here and fails the comparison. Once
      // checked it is taken out, so that what is left must equal the files from before the run: no
      // bucket file stays behind and no source is changed.
      EXPECT_EQ(after[c.index], testing::index_line(c.word, 1));
      after.erase(c.index);
    }
    EXPECT_EQ(after, before);
  }
  // The table compares version_text with itself, so its opening words are pinned here.
  EXPECT_TRUE(version_text("talquill").starts_with("talquill (TALLYQUILL) 1.0\n"));
}

// The omit file is written because it is read first, and its absence would be reported instead.
// The source is opened before the scan, so no index or bucket file may appear.
TEST(RunE2E, MissingSourceNamesItAsTyped) {
  Sandbox box;
  write_omit(box);
  const auto r = box.run({"no/such/BOOK.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner_text + "CANNOT OPEN FILE: no/such/BOOK.TXT");
  EXPECT_EQ(box.files(), (Files{{"TALQUILL.OMT", omit_words}}));
}

TEST(RunE2E, ErrorsGoToStandardError) {
  Sandbox box;
  write_omit(box);
  testing::RunOptions opt;
  // With the streams merged, as in the other tests, r.out holds the error message too.
  opt.merge_output = false;
  const auto r = box.run({"MISSING.TXT"}, opt);
  EXPECT_EQ(r.out, banner_text);
  EXPECT_EQ(r.err, "CANNOT OPEN FILE: MISSING.TXT");
}

// Some systems let a directory be opened and fail at the first read. The message must still be the
// one for opening, not CANNOT READ FILE.
TEST(RunE2E, SourceThatIsADirectoryCannotBeOpened) {
  Sandbox box;
  write_omit(box);
  box.mkdir("BOOK.TXT");
  const auto r = box.run({"BOOK.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner_text + "CANNOT OPEN FILE: BOOK.TXT");
}

// None of these tokens becomes an entry, so no index file is made. The last message takes its name
// from the settings, not from a file on disk, and the status stays 0.
TEST(RunE2E, TextWithNoWordStillNamesTheIndexFile) {
  Sandbox box;
  write_omit(box);
  box.write("book.txt", "a an 12 34 -- xiv\n");
  const auto r = box.run({"book.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner_text + "\nReading...\nPage: 1\n\nINDEX DONE! It is: book.tql");
  EXPECT_EQ(box.files().size(), 2u);  // the omit file and the source alone
}

TEST(RunE2E, OmitFileIsLookedUpInTheCurrentDirectoryOnly) {
  Sandbox box;
  write_omit(box, "texts/");
  box.write("texts/BOOK.TXT", "harbour\n");
  // A source that exists and one that does not give the same message, which shows that the omit
  // file is read before the source is opened.
  for (const char* source : {"texts/BOOK.TXT", "texts/MISSING.TXT"}) {
    const auto r = box.run({source});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner_text + "CANNOT OPEN FILE: TALQUILL.OMT");  // before the source
  }
  testing::RunOptions in_texts;
  in_texts.cwd = "texts";
  const auto inside = box.run({"BOOK.TXT"}, in_texts);
  EXPECT_EQ(inside.status, 0);
  // The path is relative to the sandbox, not to the run's directory: the index lies beside its
  // source.
  EXPECT_EQ(box.read("texts/BOOK.tql"), testing::index_line("HARBOUR", 1));
}

TEST(RunE2E, OmitFileThatIsADirectoryOrDoesNotFitStopsBeforeTheSource) {
  // An empty omit text marks the case where a directory takes the file's place. SHIPWRECKED has 11
  // letters, one over the limit, and is named although THE before it fits.
  const std::pair<std::string, std::string> cases[] = {
      {"", "CANNOT OPEN FILE: TALQUILL.OMT"},  // a directory of that name
      {"THE SHIPWRECKED", "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: SHIPWRECKED"},
  };
  for (const auto& [omit, message] : cases) {
    Sandbox box;
    if (omit.empty()) {
      box.mkdir("TALQUILL.OMT");
    } else {
      box.write("TALQUILL.OMT", omit);
    }
    // No such source exists: were it opened first, the message would name it instead.
    const auto r = box.run({"NO-SUCH-SOURCE.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner_text + message);
  }
}

// Words of the text are put in capitals before they are compared, so LEDGER leaves out all three
// spellings, while the small-letter entry "the" leaves THE in the index. The apostrophe is dropped
// from an entry: ship's is indexed as SHIPS.
TEST(RunE2E, OnlyCapitalOmitEntriesMatch) {
  Sandbox box;
  box.write("TALQUILL.OMT", "the Ship LEDGER DON'T\r\n");
  box.write("BOOK.TXT", "The ship's ledger: don't LEDGER Ledger the\n");
  EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("SHIPS", 1) + testing::index_line("THE", 1));
}

TEST(RunE2E, OutputNamesFollowTheArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* index;  // as the final message names it, relative to the sandbox
  };
  // What follows the last separator of a destination is dropped as a file name, so out/x.dat means
  // out/, but the two dots of texts/.. are kept. A 5 in second place is a destination too, not a
  // page number. Arguments after the fourth change nothing.
  const Case cases[] = {
      {{"texts/book.txt"}, "texts/book.tql"},
      {{"texts/book.txt", "/"}, "texts/book.tql"},
      {{"texts/book.txt", "out/"}, "out/book.tql"},
      {{"texts/book.txt", "out/x.dat"}, "out/book.tql"},
      {{"texts/book.txt", "out"}, "book.tql"},  // no separator: the current directory
      {{"texts/book.txt", "5"}, "book.tql"},
      {{"texts/book.txt", "texts/.."}, "texts/..book.tql"},  // joined without a separator
      {{"texts/book.txt", "out/", "/", "/", "extra"}, "out/book.tql"},
      {{"A:book.txt"}, "A:book.tql"},
      {{"texts/longer-name.txt"}, "texts/longer-n.tql"},
  };
  for (const auto& c : cases) {
    // On Windows A: is a drive (WindowsE2E.DrivesAndBackslashes), not part of a name.
    if (testing::testing_windows_binary() && c.args[0].starts_with("A:")) continue;
    // A new sandbox for each case, so an index left by an earlier case cannot satisfy a later one.
    Sandbox box;
    write_omit(box);
    box.mkdir("out");
    box.write("texts/book.txt", "harbour\n");
    box.write("texts/longer-name.txt", "harbour\n");
    box.write("A:book.txt", "harbour\n");
    const auto r = box.run(c.args);
    EXPECT_EQ(r.status, 0) << c.index;
    EXPECT_EQ(r.out, banner_text + testing::run_console(1, 1, "H", c.index));
    EXPECT_EQ(box.read(c.index), testing::index_line("HARBOUR", 1)) << c.index;
  }
}

// A lost console is a failure for the usage and version texts, but not for an index run. The form
// feed puts the second harbour on page 2, and both pages must still reach the index.
TEST(RunE2E, ConsoleThatHasGoneAwayDoesNotStopTheRun) {
  Sandbox box;
  write_omit(box);
  box.write("BOOK.TXT", "harbour\fharbour\n");
  testing::RunOptions opt;
  opt.console_closed = true;
  EXPECT_EQ(box.run({"BOOK.TXT"}, opt).status, 0);
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("HARBOUR", 1, ",2"));
}

// Pages start at 7 with two lines each: one and two fall on 7, six and ten on 8, and the fourth
// line end turns to 9, the last page shown although it holds no word. The letters O, S and T are
// those with entries. The index goes by the alphabet, so TEN on page 8 stands before TWO on page
// 7.
TEST(RunE2E, CompletedRunConsole) {
  Sandbox box;
  write_omit(box);
  box.write("BOOK.TXT", "one\ntwo\nsix\nten\n");
  const auto r = box.run({"BOOK.TXT", "/", "7", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner_text + testing::run_console(7, 9, "OST", "BOOK.tql"));
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("ONE", 7) + testing::index_line("SIX", 8) +
                                      testing::index_line("TEN", 8) + testing::index_line("TWO", 7));
}

}  // namespace
}  // namespace tq
