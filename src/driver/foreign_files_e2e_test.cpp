// Files a run does not own, through the real binary: whatever else lies in the destination
// (files and directories named like its bucket files in other case, or like a bucket file
// but a directory, the index files of other base names) is left as it was, and nothing is
// written anywhere but in the destination directory, whether the run completes or stops.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Files;
using testing::index_line;
using testing::Sandbox;
using testing::write_omit;

const std::string text = "anchor beacon\fharbour anchor\n";  // no word begins with C
const std::string index =
    index_line("ANCHOR", 1, ",2") + index_line("BEACON", 1) + index_line("HARBOUR", 2);

// A sandbox of a source directory, a destination, a current directory and one more, each
// holding files the run has no business with.
void lay_out(const Sandbox& box) {
  write_omit(box, "work/");
  box.write("work/notes.txt", "the current directory's own file\n");
  box.write("texts/BOOK.TXT", text);
  box.write("texts/BOOK.tql", index_line("OLDER", 9));  // the source's directory is not the destination
  box.write("elsewhere/BOOK.Avz", testing::bucket_line("ELSEWHERE", 1));
  box.write("out/notes.txt", "an unrelated file\n");
  box.mkdir("out/BOOK.Cvz");  // a bucket file's very name, but a directory
  box.write("out/OTHER.tql", index_line("OTHER", 4));
  // Names in other case are other files on POSIX only; on Windows they are the run's own
  // (WindowsE2E.NamesInOtherCaseAreTheRunsOwnFiles).
  if (testing::testing_windows_binary()) return;
  box.write("out/book.Avz", "lower-case base name\r\n");
  box.write("out/BOOK.avz", "lower-case letter\r\n");
  box.write("out/BOOK.AVZ/inside.txt", "a directory in upper case\n");
  box.write("out/BOOK.hvz", testing::bucket_line("HOUSE", 3));
  box.write("out/BOOK.TQL", index_line("UPPER", 5));
}

TEST(ForeignFilesE2E, OnlyTheRunsOwnFilesInTheDestinationChange) {
  Sandbox box;
  lay_out(box);
  Files want = box.files();
  testing::RunOptions in_work;
  in_work.cwd = "work";
  const auto r = box.run({"../texts/BOOK.TXT", "../out/"}, in_work);
  EXPECT_EQ(r.status, 0) << r.out;
  want["out/BOOK.tql"] = index;
  EXPECT_EQ(box.files(), want);
}

TEST(ForeignFilesE2E, StoppedAndResumedRunsWriteOnlyInTheDestination) {
  Sandbox box;
  lay_out(box);
  const Files before = box.files();
  testing::RunOptions opt;
  opt.cwd = "work";
  opt.file_size_limit = 52;  // every spill fits; the index stops after the line of A
  const auto stopped = box.run({"../texts/BOOK.TXT", "../out/"}, opt);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(stopped.out.ends_with("\nCANNOT WRITE FILE: ../out/BOOK.tql")) << stopped.out;
  Files changed = box.files();
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(changed.count(name)) << name;
    EXPECT_EQ(changed[name], bytes) << name;
    changed.erase(name);
  }
  for (const auto& [name, bytes] : changed) {
    EXPECT_TRUE(name.starts_with("out/BOOK.") && (name.ends_with("vz") || name == "out/BOOK.tql")) << name;
  }

  opt.file_size_limit.reset();
  box.remove("out/BOOK.tql");
  EXPECT_EQ(box.run({"../texts/BOOK.TXT", "../out/"}, opt).status, 0);
  Files want = before;
  want["out/BOOK.tql"] = index;
  EXPECT_EQ(box.files(), want);
}

TEST(ForeignFilesE2E, WithoutADestinationOnlyTheSourcesDirectoryChanges) {
  Sandbox box;
  lay_out(box);
  Files want = box.files();
  testing::RunOptions in_work;
  in_work.cwd = "work";
  EXPECT_EQ(box.run({"../texts/BOOK.TXT"}, in_work).status, 0);
  want["texts/BOOK.tql"] += index;
  EXPECT_EQ(box.files(), want);
}

TEST(ForeignFilesE2E, LinksAndPipesUnderOutputNamesAreNotWrittenThrough) {
  const std::string kept = "a secret file outside the destination\n";
  struct Case {
    const char* name;
    bool fifo;            // a named pipe that someone reads, else a link to a file elsewhere
    std::string message;  // after "Page: 2"
    std::string target = "../elsewhere/target.txt";  // the link's
  };
  const std::string sorted = "\n\rOrganizing the A's\rOrganizing the B's\rOrganizing the H's";
  const Case cases[] = {
      {"out/BOOK.Avz", false, "CANNOT OPEN FILE: out/BOOK.Avz"},
      {"out/BOOK.tql", false, "\n\rOrganizing the A's\nCANNOT OPEN FILE: out/BOOK.tql"},
      {"out/BOOK.tql", true, "\n\rOrganizing the A's\nCANNOT OPEN FILE: out/BOOK.tql"},
      {"out/BOOK.Avz", true, "CANNOT OPEN FILE: out/BOOK.Avz"},
      // A letter that got no words: the sort phase must neither read the link's target
      // nor take the pipe for a bucket file.
      {"out/BOOK.Qvz", false, sorted + "\nCANNOT OPEN FILE: BOOK.Qvz"},
      {"out/BOOK.Qvz", true, sorted + "\nCANNOT OPEN FILE: BOOK.Qvz"},
      // A link to the run's own console, a pipe: no ordinary file, so the console is not
      // taken for one of the run's output files.
      {"out/BOOK.tql", false, "\n\rOrganizing the A's\nCANNOT OPEN FILE: out/BOOK.tql", "/proc/self/fd/1"},
  };
  for (const auto& c : cases) {
    // Wine shows a symbolic link as the file it points to, never as a reparse point, so
    // the Windows program's refusal of reparse points cannot be seen there.
    if (testing::testing_windows_binary() && !c.fifo) continue;
    SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a pipe" : " as a link"));
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    box.write("elsewhere/target.txt", kept);
    box.mkdir("out");
    int reader = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(box.path(c.name).c_str(), 0644), 0);
      reader = ::open(box.path(c.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      ASSERT_EQ(::symlink(c.target.c_str(), box.path(c.name).c_str()), 0);
    }
    const auto r = box.run({"BOOK.TXT", "out/"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("Page: 1\rPage: 2" + c.message)) << r.out;
    const Files left = box.files();
    if (c.fifo) {
      char got[64];
      EXPECT_LE(::read(reader, got, sizeof got), 0);  // nothing came down the pipe
      ::close(reader);
      EXPECT_EQ(left.at(c.name), "<special file>");
      EXPECT_EQ(left.count("out/BOOK.Avz"), std::string(c.name) != "out/BOOK.Qvz");  // A's entries kept
    } else {
      EXPECT_EQ(box.read("elsewhere/target.txt"), kept);
      EXPECT_EQ(left.at(c.name), "-> " + c.target);
    }
    for (const auto& [name, bytes] : left) {
      if (name != "elsewhere/target.txt") {
        EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << name;  // the target read nowhere
      }
    }
  }
}

}  // namespace
}  // namespace tq
