// The failure messages that other tests do not reach, through the real binary, with their
// exact console bytes and statuses: files the system will not open for writing (even for
// root: a program that is running), a bucket file that gives a read error, and an omit
// file of too many words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::index_line;
using testing::Sandbox;
using testing::write_omit;

const std::string head(banner);
const std::string text = "harbour anchor\n";

// A copy of a small program, kept running under the given name: while it runs, the system
// refuses to open that file for writing.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& path) {
    std::error_code ec;
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || ::chmod(path.c_str(), 0755) != 0) return;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char c;
    // The pipe closes on a successful exec; a failed one ends the child.
    started_ = pid_ > 0 && ::read(ready[0], &c, 1) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
    ::close(ready[0]);
  }
  ~RunningProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

TEST(FailureMessagesE2E, FilesThatCannotBeOpenedForWriting) {
  struct Case {
    const char* dest;
    const char* name;     // the file that is a running program
    std::string console;  // after the banner
  };
  const Case cases[] = {
      // A bucket file of a spill: named in full, on the page count's line.
      {"out/", "out/BOOK.Hvz", "\nReading...\nPage: 1CANNOT OPEN FILE: out/BOOK.Hvz"},
      // A bucket file found by the sort phase: named as it stands in its directory,
      // where the dots a destination ends in begin its name.
      {"out/", "out/BOOK.Bvz", "\nReading...\nPage: 1\n\rOrganizing the A's\nCANNOT OPEN FILE: BOOK.Bvz"},
      {"out/.", "out/.BOOK.Bvz", "\nReading...\nPage: 1\n\rOrganizing the A's\nCANNOT OPEN FILE: .BOOK.Bvz"},
      {"out/..", "out/..BOOK.Bvz",
       "\nReading...\nPage: 1\n\rOrganizing the A's\nCANNOT OPEN FILE: ..BOOK.Bvz"},
      // The index file: named in full, after that letter's progress.
      {"out/", "out/BOOK.tql", "\nReading...\nPage: 1\n\rOrganizing the A's\nCANNOT OPEN FILE: out/BOOK.tql"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    box.mkdir("out");
    const RunningProgram program(box.path(c.name));
    if (!program.started()) GTEST_SKIP() << "cannot run a program in the test directory";
    const auto r = box.run({"BOOK.TXT", c.dest});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, head + c.console);
  }
}

TEST(FailureMessagesE2E, BucketFileWithAReadErrorIsKept) {
  struct Case {
    const char* what;
    const char* call;     // the read that fails
    std::string file;     // the bucket file it reads
    std::string sorting;  // the progress shown, up to the failure
    std::string index;    // what the index holds by then; empty: no index file
  };
  // A bucket file left by an earlier run, read by its name (the text has no A word, so
  // no spill writes to it), and one the run wrote, read through the file it wrote.
  const Case cases[] = {
      {"left by an earlier run", "read", "BOOK.Avz", "\rOrganizing the A's", ""},
      {"written by the run", "pread64", "BOOK.Hvz", "\rOrganizing the A's\rOrganizing the H's",
       index_line("ANCHOR", 1)},
  };
  for (const Case& c : cases) {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", "harbour\n");
    box.write("BOOK.Avz", bucket_line("ANCHOR", 1));
    testing::RunOptions opt;
    opt.wrapper = testing::failing_call(c.call, box.path(c.file));
    if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed: no read error can be injected";
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, head + "\nReading...\nPage: 1\n" + c.sorting + "\nCANNOT READ FILE: " + c.file) << c.what;
    EXPECT_EQ(box.read("BOOK.Hvz"), bucket_line("HARBOUR", 1)) << c.what;  // kept, or its letter waits
    EXPECT_EQ(box.exists("BOOK.Avz"), c.index.empty()) << c.what;          // deleted once indexed
    EXPECT_EQ(box.exists("BOOK.tql") ? box.read("BOOK.tql") : "", c.index) << c.what;
  }
}

TEST(FailureMessagesE2E, OmitFileOfTooManyWords) {
  std::string many;
  for (int i = 0; i < 126; ++i) {
    many += 'W';
    many += std::to_string(i);
    many += i % 10 == 9 ? "\r\n" : " ";
  }
  Sandbox box;
  box.write("TALQUILL.OMT", many);
  box.write("BOOK.TXT", text);
  const auto r = box.run({"BOOK.TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, head + "CANNOT USE TALQUILL.OMT: 126 WORDS, ONLY 125 FIT");
  EXPECT_EQ(box.files().size(), 2u);  // nothing written
  // One word fewer fits.
  box.write("TALQUILL.OMT", many.substr(0, many.rfind("W125")));
  EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
  EXPECT_EQ(box.read("BOOK.tql"), index_line("ANCHOR", 1) + index_line("HARBOUR", 1));
}

}  // namespace
}  // namespace tq
