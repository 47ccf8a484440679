// tqprint through the real binary: its options, inputs it cannot read, the lines of
// index, terms and omit files that it refuses, standard output that is one of its files
// or cannot be written, and memory that does not grow with the index.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "indexfile/indexline.h"
#include "testing/lines.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::run_tqprint;
using testing::Sandbox;

const std::string good = index_line("HARBOUR", 3, ",7") + index_line("LANTERN", 1) + index_line("SHORE", 2, ",3,4");
const std::string good_printed = "H\nharbour, 3, 7\n\nL\nlantern, 1\n\nS\nshore, 2\xe2\x80\x93" "4\n";

TEST(TqprintE2E, OptionsAsGnuToolsTakeThem) {
  Sandbox box;
  box.write("a.tql", good);
  box.write("-a.tql", good);
  const std::vector<std::string> same_as_default[] = {
      {"a.tql"},
      {"--format", "text", "--ranges", "3", "a.tql"},
      {"--form=text", "--range-s=expanded", "--ca", "lower", "a.tql"},
      {"--format", "html", "--format", "text", "a.tql"},  // the last one counts
      {"--", "-a.tql"},
  };
  for (const auto& args : same_as_default) {
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 0) << args.front() << ": " << r.err;
    EXPECT_EQ(r.out, good_printed) << args.front();
  }
  EXPECT_EQ(run_tqprint(box, {"--ranges=0", "--case=upper", "--no-headings", "a.tql"}).out,
            "HARBOUR, 3, 7\nLANTERN, 1\nSHORE, 2, 3, 4\n");
  // More pages than any run can have: no ranges, whatever the number's size.
  EXPECT_EQ(run_tqprint(box, {"--ranges", "4294967298", "--no-headings", "a.tql"}).out,
            "harbour, 3, 7\nlantern, 1\nshore, 2, 3, 4\n");
}

TEST(TqprintE2E, WrongOptions) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"a.tql", "--bogus"}, "unrecognized option '--bogus'"},
      {{"-q", "a.tql"}, "invalid option -- 'q'"},
      {{"--r", "2", "a.tql"}, "option '--r' is ambiguous; possibilities: '--ranges' '--range-style'"},
      {{"--format", "pdf", "a.tql"},
       "invalid argument 'pdf' for '--format'\nValid arguments are:\n  - 'text'\n  - 'markdown'\n  - 'html'\n"
       "  - 'latex'\n  - 'docbook'\n  - 'troff'"},
      {{"--range-style=short", "a.tql"},
       "invalid argument 'short' for '--range-style'\nValid arguments are:\n  - 'expanded'\n  - 'chicago'\n"
       "  - 'minimal'"},
      {{"--case", "Title", "a.tql"},
       "invalid argument 'Title' for '--case'\nValid arguments are:\n  - 'lower'\n  - 'capital'\n  - 'upper'"},
      {{"--ranges", "-1", "a.tql"},
       "invalid argument '-1' for '--ranges': give the number of pages a range needs, 0 for none"},
      {{"--sort", "dictionary", "a.tql"},
       "invalid argument 'dictionary' for '--sort'\nValid arguments are:\n  - 'letter'\n  - 'word'"},
      {{"--max-locators=many", "a.tql"},
       "invalid argument 'many' for '--max-locators': give the number of pages and ranges an entry may have, 0 for "
       "any"},
      {{"a.tql", "--terms"}, "option '--terms' requires an argument"},
      {{"--fold=yes", "a.tql"}, "option '--fold' doesn't allow an argument"},
      {{"--fold"}, "no index file given"},
  };
  for (const auto& [args, message] : cases) {
    Sandbox box;
    box.write("a.tql", good);
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tqprint: " + message + "\nTry 'tqprint --help' for more information.\n");
  }
}

// A bad line in any input stops the run before it prints anything, whatever it prints.
TEST(TqprintE2E, LinesThatAreNotIndexLines) {
  std::string field = "harbour";
  field.resize(20, ' ');
  const std::pair<std::string, std::string> cases[] = {
      {good + field + "    3\r\n", "4:1: not an index line: the word field is not a word in capitals blank-filled to 20"},
      {"The keeper climbed to the lamp room.\r\n",
       "1:2: not an index line: the word field is not a word in capitals blank-filled to 20"},
      {index_line("DOG", 9, ",2"), "1:27: not an index line: the pages are not in ascending order"},
      {good + "\r\n", "4:1: not an index line: shorter than a word field and a first page"},
  };
  for (const auto& [bytes, message] : cases) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--fold", "--format", "html", "--standalone"}, {"--terms", "terms.txt"}}) {
      Sandbox box;
      box.write("good.tql", good);
      box.write("bad.tql", bytes);
      box.write("terms.txt", "harbour\n");
      const auto before = box.files();
      std::vector<std::string> args = options;
      args.insert(args.end(), {"good.tql", "bad.tql"});
      const auto r = run_tqprint(box, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "tqprint: bad.tql:" + message + "\n");
      EXPECT_EQ(box.files(), before);
    }
  }
}

// Each message names the file as given and the system's reason.
TEST(TqprintE2E, FilesThatCannotBeOpened) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"a.tql", "missing.tql"}, "missing.tql: No such file or directory"},
      {{"dir.tql"}, "dir.tql: Is a directory"},
      {{"--terms", "missing.txt", "a.tql"}, "missing.txt: No such file or directory"},
      {{"--omit", "dir.tql", "a.tql"}, "dir.tql: Is a directory"},
      {{"--terms=", "a.tql"}, ": No such file or directory"},
  };
  for (const auto& [args, message] : cases) {
    Sandbox box;
    box.write("a.tql", good);
    box.mkdir("dir.tql");
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.out, "") << message;
    EXPECT_EQ(r.err, "tqprint: cannot open " + message + "\n");
  }
}

// A terms or omit file line that cannot be read: the file and line named, nothing printed.
TEST(TqprintE2E, TermsLinesThatCannotBeRead) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--terms", "t.txt"}, "t.txt:3: 'Lantern room' is not a word of letters A to Z: write the entry, a colon and "
                             "its index words (Lantern room: WORD...)\n"
                             "tqprint: t.txt:4: Lamp: 'see aslo harbour' names no entry: write 'see also' for a "
                             "reference to look under as well\ntqprint: t.txt: 2 lines to mend: nothing is printed"},
      {{"--terms", "bad.txt"},
       "bad.txt:2: not UTF-8 text: save the file as UTF-8\ntqprint: bad.txt: a line to mend: nothing is printed"},
      {{"--terms", "cr.txt"},
       "cr.txt:2: a control character in the line\ntqprint: cr.txt: a line to mend: nothing is printed"},
  };
  for (const auto& [options, message] : cases) {
    Sandbox box;
    box.write("a.tql", good);
    box.write("t.txt", "harbour\n  shore\nLantern room\nLamp: LANTERN; see aslo harbour\n");
    box.write("bad.txt", "harbour\nCaf\xe9: CAFE\n");
    box.write("cr.txt", "harbour\r\nshore\r: SHORE\r\n");
    const auto before = box.files();
    std::vector<std::string> args = options;
    args.push_back("a.tql");
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tqprint: " + message + "\n");
    EXPECT_EQ(box.files(), before);
  }
}

// An omit file is read as talquill reads its own, form feeds and all, and talquill's
// sample serves as it is; an entry that is no index word omits nothing and is reported.
TEST(TqprintE2E, OmitFilesAsTalquillReadsThem) {
  Sandbox box;
  box.write("a.tql", good);
  box.write("o.txt", "THE\fHARBOUR\vAND\r\nDON'T lantern WELL-KNOWN\n  # SHORE\n");
  const auto r = run_tqprint(box, {"--omit", "o.txt", "a.tql"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "S\nshore, 2\xe2\x80\x93" "4\n");
  const std::string nothing = "' omits nothing: an index word is letters A to Z alone\n";
  EXPECT_EQ(r.err, "tqprint: o.txt:2: 'DON'T" + nothing + "tqprint: o.txt:2: 'WELL-KNOWN" + nothing);
  std::ifstream in(TALQUILL_SOURCE_DIR "/examples/TALQUILL.OMT", std::ios::binary);
  std::ostringstream sample;
  sample << in.rdbuf();
  box.write("TALQUILL.OMT", sample.str());
  const auto with_sample = run_tqprint(box, {"--omit", "TALQUILL.OMT", "a.tql"});
  EXPECT_EQ(with_sample.status, 0);
  EXPECT_EQ(with_sample.out, good_printed);
  EXPECT_EQ(with_sample.err, "");
}

// Terms whose words are not in the index, and references to entries that are not there,
// are reported and left out; the rest is printed, and the run succeeds. When nothing is
// left, the run fails and writes nothing.
TEST(TqprintE2E, TermsThatPrintNothing) {
  Sandbox box;
  box.write("a.tql", good);
  box.write("o.txt", "shore\n");
  box.write("t.txt",
            "Harbour: HARBOUR HAVEN; see also Lighthouse\n"  // 1
            "Coast: SHORE\n"                                 // 2: omitted
            "Vessels; see Coast\n"                           // 3
            "Lamp: LANTERN\n"                                // 4
            "  wicks: WICK\n");                              // 5
  const auto r = run_tqprint(box, {"--terms", "t.txt", "--omit", "o.txt", "a.tql"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "H\nHarbour, 3, 7\n\nL\nLamp, 1\n");
  EXPECT_EQ(r.err,
            "tqprint: t.txt:1: Harbour: HAVEN is not in the index\n"
            "tqprint: t.txt:1: Harbour: see also Lighthouse: there is no such entry; left out\n"
            "tqprint: t.txt:2: Coast: SHORE is in the omit file\n"
            "tqprint: t.txt:2: Coast: nothing to print; left out\n"
            "tqprint: t.txt:3: Vessels: see Coast: that entry is left out\n"
            "tqprint: t.txt:3: Vessels: nothing to print; left out\n"
            "tqprint: t.txt:5: Lamp, wicks: WICK is not in the index\n"
            "tqprint: t.txt:5: Lamp, wicks: nothing to print; left out\n");

  box.write("t.txt", "Coast: SHORE\nFog\n");
  box.write("index.txt", "kept\n");
  testing::RunOptions to_file;
  to_file.stdout_to = "index.txt";
  const auto before = box.files();
  const auto none = run_tqprint(box, {"--terms", "t.txt", "--omit", "o.txt", "--format", "html", "a.tql"}, to_file);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "tqprint: t.txt:1: Coast: SHORE is in the omit file\n"
            "tqprint: t.txt:1: Coast: nothing to print; left out\n"
            "tqprint: t.txt:2: Fog: FOG is not in the index\n"
            "tqprint: t.txt:2: Fog: nothing to print; left out\n"
            "tqprint: no entry of t.txt has anything to print: nothing is written\n");
  EXPECT_EQ(box.files(), before);
  box.write("o.txt", "harbour lantern shore\n");
  const auto no_word = run_tqprint(box, {"--omit", "o.txt", "--format", "html", "--standalone", "a.tql"});
  EXPECT_EQ(no_word.status, 1);
  EXPECT_EQ(no_word.out, "");
  EXPECT_EQ(no_word.err, "tqprint: the index files have no word to print: nothing is written\n");
}

// The terms in either of Chicago's orders, sub-entries past a leading small word; an
// entry with more pages and ranges than --max-locators and no sub-entries is reported.
TEST(TqprintE2E, TermsOrderAndLongEntries) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 1, ",3,5,7,8,9") + index_line("LANTERN", 1, ",2") +
                         index_line("MORGAN", 2) + index_line("NEWT", 4) + index_line("SHORE", 3, ",5,7"));
  box.write("t.txt",
            "Morgana: MORGAN\n"          // 1
            "Morgan, Joseph: MORGAN\n"   // 2
            "newt\n"                     // 3
            "New York: HARBOUR\n"        // 4
            "  the lantern: LANTERN\n"   // 5
            "  by the shore: SHORE\n"    // 6
            "  lamps: LANTERN\n"         // 7
            "Coast: SHORE HARBOUR\n");   // 8
  struct Case {
    std::vector<std::string> options;
    std::string out, err;
  };
  const std::string york = "New York, 1, 3, 5, 7\xe2\x80\x93" "9\n  lamps, 1\n  the lantern, 1\n  by the shore, 3, 5, 7\n";
  const std::string letters = "Coast, 1, 3, 5, 7\xe2\x80\x93" "9\nMorgan, Joseph, 2\nMorgana, 2\nnewt, 4\n" + york;
  const Case cases[] = {
      {{"--max-locators", "3"}, letters,
       "tqprint: t.txt:8: Coast: 4 pages and ranges, more than 3: give it sub-entries (--max-locators 0 allows any "
       "number)\n"},
      {{"--max-locators=2"}, letters,
       "tqprint: t.txt:8: Coast: 4 pages and ranges, more than 2: give it sub-entries (--max-locators 0 allows any "
       "number)\n"
       "tqprint: t.txt:6: New York, by the shore: 3 pages and ranges, more than 2: give it sub-entries "
       "(--max-locators 0 allows any number)\n"},
      {{"--max-locators", "0"}, letters, ""},
      {{"--sort=word", "--ranges", "0"},
       "Coast, 1, 3, 5, 7, 8, 9\nMorgan, Joseph, 2\nMorgana, 2\n"
       "New York, 1, 3, 5, 7, 8, 9\n  lamps, 1\n  the lantern, 1\n  by the shore, 3, 5, 7\nnewt, 4\n",
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--no-headings", "--terms", "t.txt", "a.tql"});
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.options[0];
    EXPECT_EQ(r.err, c.err) << c.options[0];
  }
}

// Standard output onto a file the index is made from would change or lose it: refused
// by the file it is, under any name. Another file gets the index.
TEST(TqprintE2E, StandardOutputOntoItsFilesIsRefused) {
  const std::pair<const char*, std::string> cases[] = {
      {"a.tql", "the input a.tql"},
      {"link.tql", "the input a.tql"},
      {"t.txt", "the terms file t.txt"},
      {"o.txt", "the omit file o.txt"},
  };
  for (const auto& [out, what] : cases) {
    Sandbox box;
    box.write("a.tql", good);
    box.write("t.txt", "harbour\n");
    box.write("o.txt", "shore\n");
    ASSERT_EQ(::symlink("a.tql", box.path("link.tql").c_str()), 0);
    const auto before = box.files();
    testing::RunOptions opt;
    opt.stdout_to = out;
    const auto r = run_tqprint(box, {"--terms", "t.txt", "--omit", "o.txt", "a.tql"}, opt);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.err, "tqprint: standard output is " + what + ": write the index to another file\n");
    EXPECT_EQ(box.files(), before) << out;
  }
  Sandbox box;
  box.write("a.tql", good);
  testing::RunOptions opt;
  opt.stdout_to = "index.txt";
  EXPECT_EQ(run_tqprint(box, {"a.tql"}, opt).status, 0);
  EXPECT_EQ(box.read("index.txt"), good_printed);
}

TEST(TqprintE2E, StandardOutputThatCannotBeWritten) {
  Sandbox box;
  box.write("a.tql", good);
  ASSERT_EQ(::symlink("/dev/full", box.path("full").c_str()), 0);
  testing::RunOptions full;
  full.stdout_to = "full";
  testing::RunOptions limited;
  limited.stdout_to = "index.txt";
  limited.file_size_limit = 20;
  for (const testing::RunOptions& opt : {full, limited}) {
    for (const char* format : {"text", "latex"}) {
      const auto r = run_tqprint(box, {"--format", format, "--fold", "a.tql"}, opt);
      EXPECT_EQ(r.status, 1) << opt.stdout_to;
      EXPECT_EQ(r.err, "tqprint: cannot write standard output\n") << opt.stdout_to;
    }
  }
  testing::RunOptions gone;
  gone.console_closed = true;
  EXPECT_EQ(run_tqprint(box, {"a.tql"}, gone).status, 1);
  EXPECT_EQ(box.read("a.tql"), good);
}

// A read error while the input is checked, and later while a word's forms are looked up
// (the fourth read of the file, after the check's two and the merge's one).
TEST(TqprintE2E, ReadErrors) {
  for (const int from : {1, 4}) {
    Sandbox box;
    box.write("a.tql", good);
    testing::RunOptions opt;
    opt.wrapper = testing::failing_call("pread64", box.path("a.tql"), "EIO", from);
    if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed";
    const auto r = run_tqprint(box, {"--fold", "a.tql"}, opt);
    EXPECT_EQ(r.status, 1) << from;
    EXPECT_EQ(r.err, "tqprint: cannot read a.tql: Input/output error\n") << from;
  }
}

// The memory tqprint needs does not grow with its input: under the smallest address space
// limit in which it prints a one-line index, it prints an index of megabytes too, with
// each word's plural looked up and folded, in two runs, and as a page that lists its
// letters first.
TEST(TqprintE2E, MemoryDoesNotGrowWithTheIndex) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  if (testing::is_windows_program(testing::tqprint_path())) {
    GTEST_SKIP() << "Wine reserves more address space than any limit here allows";
  }
  // 60,000 words and their plurals; the second run adds page 9002 to every word, and the
  // words between a word and its plural (KEEPER, KEEPERAGE, KEEPERS) grow with the index.
  std::string first_run;
  std::string second_run;
  std::size_t entries_wanted = 0;
  for (int n = 0; n < 60000; ++n) {
    std::string word = "A";
    for (int k = 0, v = n; k < 4; ++k, v /= 26) word += static_cast<char>('A' + (v % 26));
    std::reverse(word.begin() + 1, word.end());
    // A word's S form folds into it, but for a word that ends in S itself (its form is ES).
    entries_wanted += word.back() == 'S' ? 2 : 1;
    const int page = n % 8000 + 1;
    for (const std::string& w : {word, word + "S"}) {
      first_run += index_line(w, w.size() == 5 ? page : page + 1, ",9001");
      second_run += index_line(w, 9002);
    }
  }
  Sandbox box;
  box.write("one.tql", index_line("ANCHOR", 9));
  box.write("big.tql", first_run + second_run);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--fold"}, {"--fold", "--format", "html", "--standalone"}}) {
    testing::RunOptions opt;
    std::uint64_t kb = 1024;
    std::vector<std::string> args = options;
    args.push_back("one.tql");
    for (; kb <= 16384; kb += 256) {
      opt.memory_limit = kb * 1024;
      if (run_tqprint(box, args, opt).status == 0) break;
    }
    ASSERT_LE(kb, 16384u) << "tqprint does not start under 16 MB";
    opt.memory_limit = (kb + 256) * 1024;
    args.back() = "big.tql";
    const auto r = run_tqprint(box, args, opt);
    EXPECT_EQ(r.status, 0) << kb << " KB: " << r.err;
    // Every word once, its plural folded into it: its own page, the next, 9001 and 9002.
    const std::string first = options.size() == 1 ? "A\naaaaa, 1, 2, 9001, 9002\n" : "<li>aaaaa, 1, 2, 9001, 9002</li>";
    EXPECT_NE(r.out.find(first), std::string::npos) << options.back();
    const std::string per_entry = options.size() == 1 ? "\n" : "<li>";
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = r.out.find(per_entry, at)) != std::string::npos; at += per_entry.size()) ++entries;
    EXPECT_EQ(entries, entries_wanted + (options.size() == 1 ? 1 : 0)) << options.back();  // and the heading
    EXPECT_GT(first_run.size() + second_run.size(), *opt.memory_limit);  // more than it may hold
  }
}

}  // namespace
}  // namespace tq
