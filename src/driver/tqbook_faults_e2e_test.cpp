// tqbook's failures through the real binary: each bad input or fault is a message and
// status 1, with the old index exactly as it was and nothing else left; a run killed at
// any moment leaves the old index or the new one whole; an interrupt removes the working
// files; what a killed run left is removed by the next run and changes nothing of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "testing/bookparts.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "platform/workdir.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::run_tqbook;
using testing::Sandbox;
using std::chrono::microseconds;

const std::string old_index = testing::index_line("OLDER", 9) + testing::index_line("WORDS", 1, ",2");

// Pages of distinct words, enough for several blocks and for each worker to write part
// files: a run long enough to be stopped part way.
std::string long_text(int pages = 800) {
  std::mt19937 rng(99);
  std::string text;
  for (int page = 0; page < pages; ++page) {
    if (page > 0) text += '\f';
    for (int w = 0; w < 150; ++w) {
      std::string word;
      for (auto k = rng() % 20000 + 1; k > 0; k /= 26) word += static_cast<char>('a' + k % 26);
      text += word + "sk" + (w % 12 == 11 ? "\n" : " ");
    }
  }
  return text;
}

// The working directories a run may have left.
std::vector<std::string> work_dirs(const Sandbox& box, const std::string& dir = "") {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(box.path(dir))) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".tqbook-")) found.push_back(name);
  }
  return found;
}

void setup(const Sandbox& box, const std::string& text = "keeper ledger\fkeeper\n") {
  testing::write_omit(box);
  box.write("BOOK.TXT", text);
  box.write("BOOK.tql", old_index);
}

TEST(TqbookFaultsE2E, BadInputAndFaultsLeaveTheOldIndexAndNothingElse) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string message;  // on standard error, whole
    std::function<bool(const Sandbox&, testing::RunOptions&)> arrange = {};  // false: skip
  };
  const bool windows = testing::testing_windows_binary();
  const Case cases[] = {
      {"no source", {"NONE.TXT"}, "tqbook: cannot open NONE.TXT: No such file or directory\n"},
      {"a directory as the source", {"DIR.TXT"}, "tqbook: cannot open DIR.TXT: Is a directory\n",
       [](const Sandbox& box, testing::RunOptions&) { box.mkdir("DIR.TXT"); return true; }},
      {"an omit file that is a directory", {"BOOK.TXT"}, "tqbook: cannot open TALQUILL.OMT: Is a directory\n",
       [](const Sandbox& box, testing::RunOptions&) {
         box.remove("TALQUILL.OMT");
         box.mkdir("TALQUILL.OMT");
         return true;
       }},
      {"no omit file of that name", {"--omit", "LIST.OMT", "BOOK.TXT"},
       "tqbook: cannot open LIST.OMT: No such file or directory\n"},
      {"an omit word too long", {"BOOK.TXT"},
       "tqbook: TALQUILL.OMT does not fit: a word longer than 10 letters: LIGHTHOUSES\n",
       [](const Sandbox& box, testing::RunOptions&) { box.write("TALQUILL.OMT", "THE LIGHTHOUSES AND"); return true; }},
      {"too many omit words", {"BOOK.TXT"}, "tqbook: TALQUILL.OMT does not fit: 126 words, only 125 fit\n",
       [](const Sandbox& box, testing::RunOptions&) {
         std::string words;
         for (int i = 0; i < 126; ++i) words.append("W").append(std::to_string(i)).append("\n");
         box.write("TALQUILL.OMT", words);
         return true;
       }},
      {"the output is the source", {"BOOK.TXT", "-o", "BOOK.TXT"},
       "tqbook: BOOK.TXT is the source BOOK.TXT: write the index to another file\n"},
      {"the output is the source by another path", {"BOOK.TXT", "-o", "./sub/../BOOK.TXT"},
       "tqbook: ./sub/../BOOK.TXT is the source BOOK.TXT: write the index to another file\n",
       [](const Sandbox& box, testing::RunOptions&) { box.mkdir("sub"); return true; }},
      {"the output is a hard link to the source", {"BOOK.TXT", "-o", "SAME.tql"},
       "tqbook: SAME.tql is the source BOOK.TXT: write the index to another file\n",
       [](const Sandbox& box, testing::RunOptions&) {
         return ::link(box.path("BOOK.TXT").c_str(), box.path("SAME.tql").c_str()) == 0;
       }},
      {"the output is the omit file", {"BOOK.TXT", "-o", "TALQUILL.OMT"},
       "tqbook: TALQUILL.OMT is the omit file TALQUILL.OMT: write the index to another file\n"},
      {"the output is a symbolic link", {"BOOK.TXT", "-o", "LINK.tql"},
       "tqbook: cannot write LINK.tql: it is a link; name the file itself\n",
       [windows](const Sandbox& box, testing::RunOptions&) {
         // Wine shows a Unix link as the file it points to.
         return !windows && ::symlink("BOOK.tql", box.path("LINK.tql").c_str()) == 0;
       }},
      {"the output is a directory", {"BOOK.TXT", "-o", "out"}, "tqbook: cannot write out: it is not an ordinary file\n",
       [](const Sandbox& box, testing::RunOptions&) { box.mkdir("out"); return true; }},
      {"standard output is closed", {"BOOK.TXT", "-o", "-"}, "tqbook: standard output is closed\n",
       [](const Sandbox&, testing::RunOptions& opt) { opt.closed_streams = {1}; return true; }},
      {"standard output is the source", {"BOOK.TXT", "-o", "-"},
       "tqbook: standard output is the source BOOK.TXT: write the index to another file\n",
       [](const Sandbox&, testing::RunOptions& opt) { opt.stdout_to = "BOOK.TXT"; return true; }},
      {"a directory that cannot be written", {"BOOK.TXT", "-o", "ro/BOOK.tql"},
       "tqbook: cannot write ro/BOOK.tql: Permission denied\n",
       [windows](const Sandbox& box, testing::RunOptions& opt) {
         if (windows) return false;  // Wine runs a program only as the owner of its prefix
         box.mkdir("ro");
         box.write("ro/BOOK.tql", old_index);
         if (::geteuid() == 0) {
           // Root writes anywhere: the run is another user's.
           ::chmod(box.root().c_str(), 0755);
           opt.uid = 65534;
         }
         return ::chmod(box.path("ro").c_str(), 0555) == 0;
       }},
      {"an old index that may not be written", {"BOOK.TXT", "-o", "w/BOOK.tql"},
       "tqbook: cannot write w/BOOK.tql: Permission denied\n",
       [windows](const Sandbox& box, testing::RunOptions& opt) {
         if (windows) return false;  // Wine runs a program only as the owner of its prefix
         box.write("w/BOOK.tql", old_index);
         if (::geteuid() == 0) {
           ::chmod(box.root().c_str(), 0755);
           opt.uid = 65534;
         }
         // The directory takes new files and renames: only the file says no.
         return ::chmod(box.path("w").c_str(), 0777) == 0 && ::chmod(box.path("w/BOOK.tql").c_str(), 0444) == 0;
       }},
      {"a first page that is no number", {"BOOK.TXT", "abc"},
       "tqbook: invalid first page: 'abc' (a whole number)\nTry 'tqbook --help' for more information.\n"},
      {"a line count mistyped", {"BOOK.TXT", "1", "4O"},
       "tqbook: invalid number of lines per page: '4O' (from 1 to 32767)\n"
       "Try 'tqbook --help' for more information.\n"},
      {"a first page below -999", {"BOOK.TXT", "-1000", "40"},
       "tqbook: the first page, -1000, is not from -999 to 9999, the pages an index shows: check FIRST_PAGE\n"},
      {"a page past 9999", {"BOOK.TXT", "9999"},
       "tqbook: BOOK.TXT reaches page 10000, past 9999, the last page an index shows: check FIRST_PAGE (9999)\n"},
      {"pages past 9999 counted by lines", {"BOOK.TXT", "45", "1"},
       "tqbook: BOOK.TXT reaches page 10044, past 9999, the last page an index shows: "
       "check FIRST_PAGE (45) and LINES_PER_PAGE (1)\n",
       [](const Sandbox& box, testing::RunOptions&) {
         std::string lines;
         for (int i = 0; i < 10000; ++i) lines += "keeper\n";
         box.write("BOOK.TXT", lines);
         return true;
       }},
      {"a pipe as the source, no -o", {"/dev/stdin"},
       "tqbook: cannot put an index beside /dev/stdin: it is not an ordinary file; "
       "name the index with -o FILE, or -o - for standard output\n",
       [windows](const Sandbox&, testing::RunOptions& opt) {
         opt.wrapper = {"/bin/sh", "-c", "cat BOOK.TXT | \"$@\"", "sh"};
         return !windows;  // the shell's pipe is a POSIX one
       }},
      {"a link as the source, no -o", {"LINK.TXT"},
       "tqbook: cannot put an index beside LINK.TXT: it is not an ordinary file; "
       "name the index with -o FILE, or -o - for standard output\n",
       [windows](const Sandbox& box, testing::RunOptions&) {
         return !windows && ::symlink("BOOK.TXT", box.path("LINK.TXT").c_str()) == 0;
       }},
      {"a read error", {"BOOK.TXT"}, "tqbook: cannot read BOOK.TXT: Input/output error\n",
       [windows](const Sandbox& box, testing::RunOptions& opt) {
         opt.wrapper = testing::failing_call("read", box.path("BOOK.TXT"));
         return !windows && !opt.wrapper.empty();  // Wine reads in its server, out of strace's reach
       }},
      // A long text is read in ranges, each by its worker: strace follows the threads.
      {"a read error in a long text", {"BOOK.TXT"}, "tqbook: cannot read BOOK.TXT: Input/output error\n",
       [windows](const Sandbox& box, testing::RunOptions& opt) {
         box.write("BOOK.TXT", long_text());
         opt.wrapper = testing::failing_call("pread64", box.path("BOOK.TXT"), "EIO", 3);
         if (!opt.wrapper.empty()) opt.wrapper.insert(opt.wrapper.begin() + 1, "-f");
         return !windows && !opt.wrapper.empty();
       }},
  };
  for (const Case& c : cases) {
    Sandbox box;
    setup(box);
    testing::RunOptions opt;
    if (c.arrange && !c.arrange(box, opt)) {
      std::cout << "[  SKIPPED ] " << c.what << ": cannot be made to happen here\n";
      continue;
    }
    const testing::Files before = box.files();
    const auto r = run_tqbook(box, c.args, opt);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    if (::geteuid() == 0) ::chmod(box.path("ro").c_str(), 0755);
    EXPECT_EQ(box.files(), before) << c.what;
  }
}

// A file size limit stops a write of a working file, or of the new index beside the old:
// either way the old index stays as it was.
std::string whole_index(const std::string& text);

TEST(TqbookFaultsE2E, AFailedWriteLeavesTheOldIndex) {
  const std::string text = long_text();
  // Within the first working file; within a later one; within the new index alone.
  const std::uint64_t size = whole_index(text).size();
  for (const std::uint64_t limit : {std::uint64_t{4000}, size / 2, size - 1}) {
    Sandbox box;
    setup(box, text);
    const testing::Files before = box.files();
    testing::RunOptions opt;
    opt.file_size_limit = limit;
    const auto r = run_tqbook(box, {"BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1) << limit;
    const std::string reason = testing::testing_windows_binary() ? "" : "File too large\n";
    EXPECT_TRUE(r.err.starts_with("tqbook: cannot write BOOK.tql: ") && r.err.ends_with(reason)) << r.err;
    EXPECT_EQ(box.files(), before) << limit;
  }
}

// From a limit of memory the run fits in, down to one it cannot start under: every run
// writes the index, or says that memory ran out, with the old index as it was.
TEST(TqbookFaultsE2E, MemoryThatRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine reserves more address space than any limit here allows";
  const std::string text = long_text(150);  // several blocks
  const std::string fresh = whole_index(text);
  int failed = 0;
  for (std::uint64_t mb = 40; mb >= 6; mb -= 3) {
    Sandbox box;
    setup(box, text);
    const testing::Files before = box.files();
    testing::RunOptions opt;
    opt.memory_limit = mb << 20;
    const auto r = run_tqbook(box, {"-j", "2", "BOOK.TXT"}, opt);
    if (r.status == 0) {
      EXPECT_EQ(box.read("BOOK.tql"), fresh) << mb << " MB";
      EXPECT_EQ(box.files().size(), 3u) << mb << " MB";
      continue;
    }
    if (r.status != 1) break;  // too little to start the program at all
    ++failed;
    EXPECT_TRUE(r.err == "tqbook: out of memory\n" || r.err.starts_with("tqbook: cannot start a thread: "))
        << mb << " MB: " << r.err;
    EXPECT_EQ(box.files(), before) << mb << " MB";
  }
  EXPECT_GT(failed, 0);
}

// Too few descriptors, from enough for the whole run down to too few to start: every run
// writes the index, or names a file the user gave with the system's reason (never a
// working file, gone by then), with the old index as it was.
TEST(TqbookFaultsE2E, TooFewDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers test the memory they report on through a pipe, for which the limit leaves no "
                  "descriptor";
#endif
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine holds descriptors of its own";
  const std::string text = long_text(150);
  const std::string fresh = whole_index(text);
  int failed = 0;
  for (int limit = 40; limit > 0; limit -= 3) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Sandbox box;
    setup(box, text);
    const testing::Files before = box.files();
    testing::RunOptions opt;
    opt.open_files_limit = limit;
    const auto r = run_tqbook(box, {"-j", "4", "BOOK.TXT"}, opt);
    if (r.status == 0) {
      EXPECT_EQ(box.read("BOOK.tql"), fresh);
      EXPECT_TRUE(work_dirs(box).empty()) << "a run that succeeded left its working directory";
      continue;
    }
    if (r.status != 1 || r.err.empty()) break;  // too few for the program to start
    ++failed;
    EXPECT_TRUE(r.err == "tqbook: cannot write BOOK.tql: Too many open files\n" ||
                r.err == "tqbook: cannot open TALQUILL.OMT: Too many open files\n" ||
                r.err == "tqbook: cannot open BOOK.TXT: Too many open files\n")
        << r.err;
    // Only the user's files are compared: a run that failed for want of descriptors may
    // have none left to remove its working directory with, which the next run removes.
    testing::Files after = box.files();
    std::erase_if(after, [](const auto& file) { return file.first.starts_with(".tqbook-"); });
    EXPECT_EQ(after, before);
  }
  EXPECT_GT(failed, 0);
}

// A source that is a pipe, read until its writer closes it.
TEST(TqbookFaultsE2E, ASourceThatIsAPipe) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the shell's pipe is a POSIX one";
  Sandbox box;
  const std::string text = long_text();
  setup(box, text);
  ASSERT_EQ(run_tqbook(box, {"BOOK.TXT", "-o", "file.tql"}).status, 0);
  testing::RunOptions opt;
  opt.wrapper = {"/bin/sh", "-c", "cat BOOK.TXT | \"$@\"", "sh"};
  const auto r = run_tqbook(box, {"/dev/stdin", "-o", "pipe.tql"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(box.read("pipe.tql"), box.read("file.tql"));
}

// The index on standard output, appended to a file on a disk that fills: the file is cut
// back to what it held, as tqmerge and tqprint leave it.
TEST(TqbookFaultsE2E, StandardOutputOnAFullDiskIsCutBack) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "Wine cannot cut a standard output it was handed as a Unix descriptor";
  }
  Sandbox box;
  setup(box, long_text());
  box.mkdir("disk");
  box.mkdir("tmp");
  testing::RunOptions opt;
  opt.env = {"TMPDIR=" + box.path("tmp")};  // the working files, on a disk with room
  // A disk of 64 KB of its own, in a mount namespace of the run's own.
  const std::string unshare = testing::find_program("unshare");
  if (unshare.empty()) GTEST_SKIP() << "unshare, of util-linux, is not installed";
  opt.wrapper = {unshare, "-m", "/bin/sh", "-c",
                 "mount -t tmpfs -o size=64k tq disk || exit 99; printf 'kept\\n' >disk/out.txt; "
                 "\"$@\" >>disk/out.txt; rc=$?; cp disk/out.txt after.txt; exit $rc",
                 "sh"};
  const auto r = run_tqbook(box, {"BOOK.TXT", "-o", "-"}, opt);
  if (r.status == 99) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tqbook: cannot write standard output\n");
  EXPECT_EQ(box.read("after.txt"), "kept\n");
  EXPECT_TRUE(work_dirs(box, "tmp").empty());
}

// On a terminal, one line of progress, written over, ended once the text is read; -q
// silences it.
TEST(TqbookFaultsE2E, ProgressOnATerminal) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the pseudo-terminal is a POSIX one";
  Sandbox box;
  setup(box, long_text());
  testing::RunOptions opt;
  opt.terminal = true;
  const auto shown = run_tqbook(box, {"BOOK.TXT"}, opt);
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(shown.out.starts_with("\rtqbook: reading BOOK.TXT: ")) << shown.out;
  EXPECT_TRUE(shown.out.ends_with("\rtqbook: reading BOOK.TXT: 800 pages, 100%\n")) << shown.out;
  EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 1);
  const auto quiet = run_tqbook(box, {"-q", "BOOK.TXT"}, opt);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

// The index a run over long_text() writes, from a run that was not stopped.
std::string whole_index(const std::string& text) {
  Sandbox box;
  setup(box, text);
  EXPECT_EQ(run_tqbook(box, {"BOOK.TXT"}).status, 0);
  return box.read("BOOK.tql");
}

TEST(TqbookFaultsE2E, KilledAtAnyMomentTheOldIndexOrTheNewOne) {
  const std::string text = long_text();
  const std::string fresh = whole_index(text);
  ASSERT_NE(fresh, old_index);
  std::mt19937 rng(5150);
  // How long a run takes, for the span of the moments.
  const auto start = std::chrono::steady_clock::now();
  whole_index(text);
  const auto took = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
  int left_behind = 0;
  for (int i = 0; i < 24; ++i) {
    Sandbox box;
    setup(box, text);
    testing::RunOptions opt;
    opt.kill_after = microseconds(rng() % static_cast<unsigned>(took.count() + 1));
    const auto r = run_tqbook(box, {"BOOK.TXT"}, opt);
    const std::string after = box.read("BOOK.tql");
    EXPECT_TRUE(after == old_index || after == fresh) << "killed after " << opt.kill_after->count() << " us";
    EXPECT_TRUE(r.killed || (r.status == 0 && after == fresh));
    left_behind += static_cast<int>(work_dirs(box).size());
    // The next run removes what this one left, and writes the index as ever.
    const auto again = run_tqbook(box, {"BOOK.TXT"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(box.read("BOOK.tql"), fresh);
    EXPECT_TRUE(work_dirs(box).empty());
    EXPECT_EQ(box.files().size(), 3u);
  }
  std::cout << "[          ] " << left_behind << " of 24 killed runs left their working directory\n";
}

TEST(TqbookFaultsE2E, InterruptedTheWorkingFilesGoToo) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "POSIX signals";
  const std::string text = long_text();
  const std::string fresh = whole_index(text);
  std::mt19937 rng(1984);
  const auto start = std::chrono::steady_clock::now();
  whole_index(text);
  const auto took = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
  for (int i = 0; i < 18; ++i) {
    const int sig = std::vector<int>{SIGINT, SIGTERM, SIGHUP}[static_cast<std::size_t>(i % 3)];
    Sandbox box;
    setup(box, text);
    testing::RunOptions opt;
    opt.kill_after = microseconds(rng() % static_cast<unsigned>(took.count() + 1));
    opt.kill_signal = sig;
    const auto r = run_tqbook(box, {"BOOK.TXT"}, opt);
    const std::string after = box.read("BOOK.tql");
    SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(opt.kill_after->count()) + " us");
    // Ended by the signal itself, so that the shell sees it, unless the run was done.
    EXPECT_TRUE(r.signal == sig || (r.status == 0 && after == fresh)) << r.status << " " << r.signal;
    EXPECT_TRUE(after == old_index || after == fresh);
    EXPECT_TRUE(work_dirs(box).empty());
    EXPECT_EQ(box.files().size(), 3u);
  }
}

// An interrupt once the new index is in place, the run held by strace as the rename
// that put it there returns: the run ends with 0, as the index that stands is the new
// one, and its working directory goes as ever.
TEST(TqbookFaultsE2E, InterruptedOnceTheNewIndexStandsTheRunSucceeds) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "POSIX signals";
  const std::string fresh = whole_index("keeper ledger\fkeeper\n");
  Sandbox box;
  setup(box);
  testing::RunOptions opt;
  const std::string log = box.path("renames.log");
  opt.wrapper = testing::stopping_calls({.call = "rename", .threads = true}, log);
  if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed";
  bool sent = false;
  opt.while_running = testing::at_each_stop(log, "rename", [&](const std::vector<std::string>&, int program) {
    if (!sent && box.read("BOOK.tql") == fresh) sent = ::kill(program, SIGINT) == 0;
    return true;
  });
  const auto r = run_tqbook(box, {"BOOK.TXT"}, opt);
  box.remove("renames.log");
  ASSERT_TRUE(sent) << "the new index was never seen in place";
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(box.read("BOOK.tql"), fresh);
  EXPECT_TRUE(work_dirs(box).empty());
  EXPECT_EQ(box.files().size(), 3u);
}

// A leftover as a killed run leaves it: its directory of mode 0700, its mark, and files.
void plant_leftover(const Sandbox& box, const std::string& dir, const testing::Files& files) {
  box.mkdir(dir);
  for (const auto& [name, bytes] : files) box.write(dir + "/" + name, bytes);
  ::chmod(box.path(dir).c_str(), 0700);
}

const std::string mark(work_dir_mark);

// Working directories found beside the output: only what a run can prove a run's that
// has ended is removed (the exact name, this user's alone, never through a link, its
// lock free, the mark, only files of the kinds a run makes); anything else is left as it
// was, at once, with no pass of removals over it; none changes what the run writes.
TEST(TqbookFaultsE2E, LeftoversOfKilledRuns) {
  // Wine shows a Unix link as what it points to, and knows neither Unix locks, owners
  // nor modes: the Windows program meets the others alone.
  const bool posix = !testing::testing_windows_binary();
  Sandbox box;
  setup(box);
  const std::string fresh = whole_index("keeper ledger\fkeeper\n");
  const testing::Files parts = {{"part0-0.tql", testing::index_line("ZEBRA", 4)}, {"index.tql", "half an ind"}};
  // Ended: a lock nobody holds, the mark, and what its run had written.
  plant_leftover(box, ".tqbook-ended1", {{"lock", mark}, {"part0-0.tql", parts.at("part0-0.tql")},
                                         {"merge-Z-0-1.tql", "ZEB"}, {"index.tql", "half an ind"}});
  box.mkdir(".tqbook-empty1");  // a run killed as it made or removed it
  ::chmod(box.path(".tqbook-empty1").c_str(), 0700);
  // None of a run's: a user's own directory, and directories that lack a proof.
  box.write(".tqbook-my-settings/lock", "");
  box.write(".tqbook-my-settings/notes.txt", "mine");
  plant_leftover(box, ".tqbook-notes1", {{"lock", mark}, {"part0-0.tql", "x"}, {"notes.txt", "mine"}});
  plant_leftover(box, ".tqbook-nomark", {{"lock", ""}, {"part0-0.tql", "not a run's"}});
  plant_leftover(box, ".tqbook-new123", {{"part0-0.tql", "not a run's"}});
  plant_leftover(box, ".tqbook-stall1", {{"lock", mark}, {"part0-0.tql", "x"}, {"sub/kept.txt", "deep"}});
  // A run killed between making its mark and writing it: the empty mark alone; in a
  // directory others may enter, no run's.
  plant_leftover(box, ".tqbook-unwrt1", {{"lock", ""}});
  plant_leftover(box, ".tqbook-unwrt2", {{"lock", ""}});
  ::chmod(box.path(".tqbook-unwrt2").c_str(), 0755);
  int held = -1;
  if (posix) {
    // Alive: its lock is held (here, by the test).
    plant_leftover(box, ".tqbook-alive1", {{"lock", mark}, {"part0-0.tql", "in use"}});
    held = ::open(box.path(".tqbook-alive1").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    plant_leftover(box, ".tqbook-open12", {{"lock", mark}, {"part0-0.tql", "x"}});
    ::chmod(box.path(".tqbook-open12").c_str(), 0755);  // others may enter: not a run's
    // A link to a directory that looks like a leftover, and a link inside one.
    box.write("victim/lock", mark);
    box.write("victim/keep.tql", "not the run's");
    ::chmod(box.path("victim").c_str(), 0700);
    ASSERT_EQ(::symlink("victim", box.path(".tqbook-link12").c_str()), 0);
    plant_leftover(box, ".tqbook-inner1", {{"lock", mark}});
    ASSERT_EQ(::symlink("../victim/keep.tql", box.path(".tqbook-inner1/part0-0.tql").c_str()), 0);
  }
  if (posix && ::geteuid() == 0) {
    // Another user's, as root can make it: not nobody's, whom a fence of another user
    // runs the program as.
    plant_leftover(box, ".tqbook-other1", {{"lock", mark}, {"part0-0.tql", "theirs"}});
    ASSERT_EQ(::chown(box.path(".tqbook-other1").c_str(), 65533, 65533), 0);
  }
  testing::Files want = box.files();
  for (auto it = want.begin(); it != want.end();) {
    const bool gone = it->first.starts_with(".tqbook-ended1") || it->first.starts_with(".tqbook-empty1") ||
                      it->first.starts_with(".tqbook-unwrt1");
    it = gone ? want.erase(it) : std::next(it);
  }
  want["BOOK.tql"] = fresh;

  // Traced, where strace is there: the stalled one, not a run's, is never removed from.
  testing::RunOptions opt;
  const std::string strace = testing::find_program("strace");
  if (posix && !strace.empty()) {
    opt.wrapper = {strace, "-f", "-y", "-o", box.path("calls.log"), "-E", "ASAN_OPTIONS=detect_leaks=0",
                   "-e", "trace=unlink,unlinkat,rmdir"};
    opt.kill_after = std::chrono::seconds(60);  // what removal passes over it would cost
  }
  const auto r = run_tqbook(box, {"BOOK.TXT"}, opt);
  if (held >= 0) ::close(held);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (!opt.wrapper.empty()) {
    const std::string calls = box.read("calls.log");
    box.remove("calls.log");
    EXPECT_EQ(calls.find(".tqbook-stall1"), std::string::npos) << "removals tried in the stalled leftover";
  }
  EXPECT_EQ(box.files(), want);
}

}  // namespace
}  // namespace tq
