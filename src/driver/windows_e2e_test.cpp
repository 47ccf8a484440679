// What only the Windows program does, run under Wine: drive prefixes and backslashes are
// paths, names that differ only in case are one file, device names are devices, and the
// command line is text in a code page. Each test is skipped for the POSIX program.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/messages.h"
#include "testing/booktext.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::Files;
using testing::index_line;
using testing::Sandbox;
using testing::write_omit;

const std::string head(banner);

#define SKIP_UNLESS_WINDOWS()                                                        \
  if (!testing::testing_windows_binary()) GTEST_SKIP() << "the Windows program only"

// Wine's drive Z: is the root of the Unix file system, and the current directory of a
// run is on it, so "Z:name" names a file in the current directory.
std::string on_drive_z(const std::string& arg, const Sandbox& box) {
  std::string out = arg;
  if (const auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, "Z:" + box.root());
  return out;
}

TEST(WindowsE2E, DrivesAndBackslashes) {
  SKIP_UNLESS_WINDOWS();
  struct Case {
    std::vector<std::string> args;  // '@' stands for Z: and the sandbox's path
    std::string shown;              // the index file as the final message names it
    const char* file;               // where it is, relative to the sandbox
  };
  const Case cases[] = {
      {{"Z:book.txt"}, "Z:book.tql", "book.tql"},
      {{"texts\\book.txt"}, "texts\\book.tql", "texts/book.tql"},
      {{"texts\\book.txt", "out\\"}, "out\\book.tql", "out/book.tql"},
      {{"texts/book.txt", "out\\x.dat"}, "out\\book.tql", "out/book.tql"},
      {{"@\\texts\\book.txt"}, "@\\texts\\book.tql", "texts/book.tql"},
      {{"@/texts/book.txt", "@\\out\\"}, "@\\out\\book.tql", "out/book.tql"},
      {{"Z:texts\\book.txt", "Z:"}, "Z:book.tql", "book.tql"},  // a drive alone: its current directory
  };
  for (const auto& c : cases) {
    Sandbox box;
    write_omit(box);
    box.mkdir("out");
    box.write("book.txt", "harbour\n");
    box.write("texts/book.txt", "harbour\n");
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(on_drive_z(a, box));
    const auto r = box.run(args);
    const std::string shown = on_drive_z(c.shown, box);
    EXPECT_EQ(r.status, 0) << shown;
    EXPECT_EQ(r.out, head + testing::run_console(1, 1, "H", shown));
    EXPECT_EQ(box.read(c.file), index_line("HARBOUR", 1)) << shown;
  }
}

// The promise that names in other case are left alone cannot hold where the file system
// takes them for the same name: there they are the run's own files, extended, read into
// the index and deleted like any other that the run left, and the existing name is kept.
TEST(WindowsE2E, NamesInOtherCaseAreTheRunsOwnFiles) {
  SKIP_UNLESS_WINDOWS();
  Sandbox box;
  write_omit(box);
  box.write("BOOK.TXT", "anchor beacon\fharbour anchor\n");
  box.write("out/book.Avz", bucket_line("ANCHOR", 7));
  box.write("out/BOOK.hvz", bucket_line("HOUSE", 3));
  box.write("out/BOOK.TQL", index_line("UPPER", 5));
  box.mkdir("out/book.cvz");  // a directory under a bucket file's name: no bucket file
  const auto r = box.run({"BOOK.TXT", "out/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head + testing::run_console(1, 2, "ABH", "out/BOOK.tql"));
  const Files want{{"TALQUILL.OMT", testing::omit_words},
                   {"BOOK.TXT", "anchor beacon\fharbour anchor\n"},
                   {"out/", ""},
                   {"out/book.cvz/", ""},
                   {"out/BOOK.TQL", index_line("UPPER", 5) + index_line("ANCHOR", 1, ",2,7") +
                                        index_line("BEACON", 1) + index_line("HARBOUR", 2) +
                                        index_line("HOUSE", 3)}};
  EXPECT_EQ(box.files(), want);
}

TEST(WindowsE2E, SourceNamedLikeItsOutputInOtherCaseIsRefused) {
  SKIP_UNLESS_WINDOWS();
  for (const char* source : {"book.avz", "BOOK.TQL", "Book.Zvz"}) {
    Sandbox box;
    write_omit(box);
    box.write(source, "anchor zephyr\n");
    const Files before = box.files();
    const auto r = box.run({source});
    EXPECT_EQ(r.status, 1) << source;
    EXPECT_EQ(r.out, head + "CANNOT USE SOURCE FILE AS OUTPUT: " + source);
    EXPECT_EQ(box.files(), before) << source;
  }
}

// NUL with any extension is the null device, whatever file of that name the directory
// holds: as a source it reads as empty, and under a bucket file's name it is no file and
// is refused, as a pipe there is on POSIX.
TEST(WindowsE2E, DeviceNamesAreDevices) {
  SKIP_UNLESS_WINDOWS();
  Sandbox box;
  write_omit(box);
  box.write("NUL.TXT", "harbour\n");
  const Files before = box.files();
  const auto r = box.run({"NUL.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, head + "\nReading...\nPage: 1\n\nCANNOT OPEN FILE: NUL.Avz");
  EXPECT_EQ(box.files(), before);
}

// Names are taken in the code page of the console, here Wine's 1252: a character in it
// is one byte in the messages and the right character on disk; one outside it cannot be
// named, and shows as '?'.
TEST(WindowsE2E, NamesInTheCodePage) {
  SKIP_UNLESS_WINDOWS();
  Sandbox box;
  write_omit(box);
  box.write("CAF\u00c9.TXT", "harbour\n");
  box.write("CAF\u0416.TXT", "harbour\n");
  const auto in_code_page = box.run({"CAF\u00c9.TXT"});
  EXPECT_EQ(in_code_page.status, 0);
  EXPECT_EQ(in_code_page.out, head + testing::run_console(1, 1, "H", "CAF\xc9.tql"));
  EXPECT_EQ(box.read("CAF\u00c9.tql"), index_line("HARBOUR", 1));
  const auto outside = box.run({"CAF\u0416.TXT"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_EQ(outside.out, head + "CANNOT OPEN FILE: CAF?.TXT");
}

// Two runs at once into one directory named in two ways (case, separator, drive) take
// turns: the lock is the directory's, not its name's.
TEST(WindowsE2E, RunsAtOnceUnderOtherNamesOfOneDirectoryTakeTurns) {
  SKIP_UNLESS_WINDOWS();
  std::string text;  // every letter on many pages: a run spills often and lasts a while
  for (int page = 0; page < 60; ++page) {
    for (char l = 'a'; l <= 'z'; ++l) {
      for (int j = 0; j < 6; ++j) text += std::string(1, l) + "en" + static_cast<char>('a' + (page + j) % 20) + " ";
    }
    text += "\f";
  }
  std::string once;
  {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    ASSERT_EQ(box.run({"BOOK.TXT"}).status, 0);
    once = box.read("BOOK.tql");
  }
  int waited = 0;
  for (const char* other : {"OUT\\", "@\\Out\\", "./out/"}) {
    for (int round = 0; round < 3; ++round) {
      Sandbox box;
      write_omit(box);
      box.mkdir("out");
      box.write("a/BOOK.TXT", text);
      box.write("b/BOOK.TXT", text);
      testing::RunResult r1, r2;
      std::thread first([&] { r1 = box.run({"a/BOOK.TXT", "out/"}); });
      std::thread second([&] { r2 = box.run({"b/BOOK.TXT", on_drive_z(other, box)}); });
      first.join();
      second.join();
      EXPECT_EQ(r1.status, 0) << other;
      EXPECT_EQ(r2.status, 0) << other;
      for (const auto* r : {&r1, &r2}) waited += r->out.find("\nWaiting for another run") != std::string::npos;
      EXPECT_EQ(box.read("out/BOOK.tql"), once + once) << other;
    }
  }
  EXPECT_GT(waited, 0) << "the runs never met: the test proved nothing";
}

std::string source_file(const std::string& rel) {
  std::ifstream f(std::string(TALQUILL_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The bundled sample, and a book of many pages run with a first page and a line count:
// the Windows program prints the same bytes, gives the same status and leaves the same
// files as the POSIX program of this build.
TEST(WindowsE2E, SameConsoleAndFilesAsThePosixProgram) {
  SKIP_UNLESS_WINDOWS();
  std::mt19937 rng(13);
  const std::string book = testing::join_pages(testing::random_pages(rng, testing::story_words, 400, 60), 0, 400);
  struct Case {
    std::string text, omit;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {source_file("examples/SAMPLE.TXT"), source_file("examples/TALQUILL.OMT"), {"SAMPLE.TXT"}},
      {book, source_file("examples/TALQUILL.OMT"), {"texts/BOOK.TXT", "out/", "5", "7"}},
      {book + book, source_file("examples/TALQUILL.OMT"), {"texts/BOOK.TXT", "out/"}},  // a letter too big
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + std::to_string(c.args.size()) + " arguments");
    testing::RunResult results[2];
    Files left[2];
    for (int posix = 0; posix < 2; ++posix) {
      Sandbox box;
      box.write("TALQUILL.OMT", c.omit);
      box.write(c.args[0], c.text);
      box.mkdir("out");
      testing::RunOptions opt;
      if (posix) opt.program = TALQUILL_BINARY;
      results[posix] = box.run(c.args, opt);
      left[posix] = box.files();
    }
    EXPECT_EQ(results[0].status, results[1].status);
    EXPECT_EQ(results[0].out, results[1].out);
    EXPECT_EQ(left[0], left[1]);
    EXPECT_TRUE(left[0].count("out/BOOK.tql") || left[0].count("SAMPLE.tql"));
  }
}

}  // namespace
}  // namespace tq
