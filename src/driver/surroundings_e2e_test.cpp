// Faulty surroundings through the real binary: closed standard streams, a console sent
// into the run's own files, a source that is a named pipe, a console that is a terminal,
// read errors in the source and the omit file, and memory that runs out. Each ends in the index a normal run makes, or
// in a message and status 1 with nothing lost.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/messages.h"
#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Files;
using testing::Sandbox;


// Many pages, so that many spills open and write bucket files while the console is used.
std::string many_pages() {
  std::string text;
  for (int page = 0; page < 120; ++page) {
    for (char l = 'a'; l <= 'z'; ++l) text += std::string(1, l) + "ord" + static_cast<char>('a' + page % 26) + " ";
    text += "\f";
  }
  return text;
}

// The files a normal run over text leaves.
Files normal_run(const std::string& text) {
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", text);
  EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
  return box.files();
}

TEST(SurroundingsE2E, ClosedStandardStreamsLeaveTheIndexAsItIs) {
  // More page messages than standard output buffers, so that they are written while the
  // bucket files are open.
  std::string text;
  for (int page = 0; page < 7000; ++page) text += static_cast<char>('a' + page % 26) + std::string("nchor\f");
  const Files want = normal_run(text);
  const std::vector<std::vector<int>> closed = {{1}, {2}, {0, 1}, {0, 2}, {0, 1, 2}};
  for (const auto& streams : closed) {
    SCOPED_TRACE("closed: " + std::to_string(streams.front()) + " .. " + std::to_string(streams.back()));
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions opt;
    opt.closed_streams = streams;
    EXPECT_EQ(box.run({"BOOK.TXT"}, opt).status, 0);
    EXPECT_EQ(box.files(), want);
  }
  // The run's lock takes a descriptor early, which hides the fault: without it (a
  // destination that can be written but not read), the first bucket file would be next.
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot run as another user";
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine runs a program only as the user who owns its prefix";
  constexpr unsigned nobody = 65534;
  Sandbox box;
  ASSERT_EQ(::chmod(box.root().c_str(), 0755), 0);
  testing::write_omit(box);
  box.write("BOOK.TXT", text);
  box.mkdir("out");
  ASSERT_EQ(::chown(box.path("out").c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(box.path("out").c_str(), 0300), 0);
  testing::RunOptions opt;
  opt.closed_streams = {0, 1, 2};
  opt.uid = nobody;
  EXPECT_EQ(box.run({"BOOK.TXT", "out/"}, opt).status, 0);
  ASSERT_EQ(::chmod(box.path("out").c_str(), 0700), 0);
  EXPECT_EQ(box.read("out/BOOK.tql"), want.at("BOOK.tql"));
}

// talquill's usage, help and version are the whole work of their commands: standard
// output that cannot take them (a full device, or closed) is a failure. An index run's
// console is not its work: there the index is, and the run goes on. (The other
// programs': front_ends_e2e_test.cpp.)
TEST(SurroundingsE2E, TextThatIsTheJobMustReachStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    bool closed;  // else on /dev/full
  };
  const Case cases[] = {{{}, false}, {{"--help"}, false}, {{"--version"}, false}, {{}, true}, {{"--version"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.args.empty() ? "" : c.args[0]) + (c.closed ? " >&-" : " >/dev/full"));
    Sandbox box;
    testing::RunOptions opt;
    opt.merge_output = false;
    if (c.closed) {
      opt.closed_streams = {1};
    } else {
      opt.stdout_to = "/dev/full";
    }
    const auto r = box.run(c.args, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "CANNOT WRITE STANDARD OUTPUT");
    EXPECT_TRUE(box.files().empty());
  }
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", "anchor\n");
  testing::RunOptions opt;
  opt.stdout_to = "/dev/full";
  opt.merge_output = false;
  const auto r = box.run({"BOOK.TXT"}, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("ANCHOR", 1));
}

TEST(SurroundingsE2E, ConsoleSentIntoTheRunsOwnFilesIsRefused) {
  struct Case {
    std::string out, err;  // files the streams append to; "" for the pipe
    std::string message;   // on the stream that is not an output file
  };
  const Case cases[] = {
      {"BOOK.tql", "", "CANNOT USE OUTPUT FILE AS CONSOLE: BOOK.tql"},
      {"BOOK.Avz", "", "CANNOT USE OUTPUT FILE AS CONSOLE: BOOK.Avz"},
      {"", "BOOK.Zvz", "CANNOT USE OUTPUT FILE AS CONSOLE: BOOK.Zvz"},
      {"BOOK.tql", "BOOK.Svz", ""},  // no stream left to say it on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + " " + c.err);
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", "anchor sail zenith\n");
    box.write("BOOK.tql", testing::index_line("OLDER", 9));
    for (const std::string& f : {c.out, c.err}) {
      if (!f.empty() && f != "BOOK.tql") box.write(f, "");
    }
    const Files before = box.files();
    testing::RunOptions opt;
    opt.stdout_to = c.out;
    opt.stderr_to = c.err;
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.message);
    EXPECT_EQ(box.files(), before);
  }
  // Any other file takes the console as it is.
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", "anchor\n");
  testing::RunOptions opt;
  opt.stdout_to = "console.txt";
  EXPECT_EQ(box.run({"BOOK.TXT"}, opt).status, 0);
  EXPECT_EQ(box.read("console.txt"), std::string(banner) + testing::run_console(1, 1, "A", "BOOK.tql"));
}

TEST(SurroundingsE2E, NamedPipeAsSourceIsReadUntilItsWriterCloses) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "a Unix named pipe has no Windows counterpart: Wine opens it without waiting "
                    "for a writer and reads its end at once";
  }
  const std::string text = many_pages();
  Files want = normal_run(text);
  want["BOOK.TXT"] = "<special file>";
  Sandbox box;
  testing::write_omit(box);
  ASSERT_EQ(::mkfifo(box.path("BOOK.TXT").c_str(), 0644), 0);
  // The writer comes late, once the run waits for one in its open, and writes in two
  // parts with a pause between them: the second once the run has read all of the first.
  std::thread writer([&] {
    int fd = -1;
    // A writer's open that does not wait succeeds once a reader has the pipe open.
    while ((fd = ::open(box.path("BOOK.TXT").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fcntl(fd, F_SETFL, 0), 0);  // writes that wait for room, as ever
    const std::size_t half = text.size() / 2;
    EXPECT_EQ(::write(fd, text.data(), half), static_cast<ssize_t>(half));
    for (int unread = 1; ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(::write(fd, text.data() + half, text.size() - half), static_cast<ssize_t>(text.size() - half));
    ::close(fd);
  });
  const auto r = box.run({"BOOK.TXT"});
  writer.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(box.files(), want);
}

// On a terminal the console is written at once: each page's message as the page is
// read, before the source goes on (a slow pipe, which gives the next page only once the
// message of the last one shows), and each letter's line as the letter is sorted, while
// its bucket file is still there (the run held, where strace can, at its first read of
// the bucket file until the line shows). A line that never shows is a run killed after
// a minute, a failure, not a stuck suite.
TEST(SurroundingsE2E, OnATerminalProgressShowsAtOnce) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "a Unix named pipe and a Unix terminal have no Windows counterparts under Wine";
  }
  Sandbox box;
  testing::write_omit(box);
  ASSERT_EQ(::mkfifo(box.path("BOOK.TXT").c_str(), 0644), 0);
  const std::string pages[] = {"anchor\f", "harbour\f", "keeper\n"};
  std::mutex mutex;
  std::condition_variable more;
  std::string shown;
  bool over = false;  // the run has ended
  bool bucket_kept_when_sorted = false;
  std::vector<std::string> late;  // page messages that did not show before the source went on
  std::thread writer([&] {
    const int fd = ::open(box.path("BOOK.TXT").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t p = 0; p < std::size(pages); ++p) {
      ASSERT_EQ(::write(fd, pages[p].data(), pages[p].size()), static_cast<ssize_t>(pages[p].size()));
      if (p + 1 == std::size(pages)) break;
      const std::string message = "\rPage: " + std::to_string(p + 2);
      std::unique_lock<std::mutex> lock(mutex);
      const auto seen = [&] { return shown.find(message) != std::string::npos; };
      if (late.empty()) more.wait(lock, [&] { return seen() || over; });
      if (!seen()) late.push_back(message);
    }
    ::close(fd);
  });
  testing::RunOptions opt;
  opt.terminal = true;
  opt.kill_after = std::chrono::minutes(1);
  opt.watch = [&](const std::string& out) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (shown.find("Organizing the A's") == std::string::npos && out.find("Organizing the A's") != std::string::npos) {
      bucket_kept_when_sorted = box.exists("BOOK.Avz");
    }
    shown = out;
    more.notify_all();
  };
  const std::string log = box.path("reads.log");
  opt.wrapper = testing::stopping_calls({.call = "pread64", .path = box.path("BOOK.Avz"), .first_only = true}, log);
  if (!opt.wrapper.empty()) {
    opt.while_running = testing::at_each_stop(log, "pread64", [&](const std::vector<std::string>&, int) {
      const std::lock_guard<std::mutex> lock(mutex);
      return shown.find("Organizing the A's") != std::string::npos;
    });
  }
  const std::string dest = box.root() + "/";
  const auto r = box.run({"BOOK.TXT", dest}, opt);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    over = true;
  }
  more.notify_all();
  writer.join();
  if (!opt.wrapper.empty()) box.remove("reads.log");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(banner) + testing::run_console(1, 3, "AHK", dest + "BOOK.tql"));
  EXPECT_EQ(late, std::vector<std::string>{}) << "shown only after the source went on";
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("ANCHOR", 1) + testing::index_line("HARBOUR", 2) +
                                      testing::index_line("KEEPER", 3));
  if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed: the letters' lines are not timed";
  EXPECT_TRUE(bucket_kept_when_sorted) << "the line of A shown only after its letter was done";
}

TEST(SurroundingsE2E, ReadErrorsStopTheRunByTheNameAsTyped) {
  std::string text;  // more than one read of the reader's buffer fills
  for (int i = 0; i < 4; ++i) text += many_pages();
  Sandbox ref;
  testing::write_omit(ref);
  ref.write("BOOK.TXT", text);
  ASSERT_EQ(ref.run({"BOOK.TXT"}).status, 0);
  const std::string reference = ref.read("BOOK.tql");
  struct Case {
    std::string file;  // whose reads fail
    int from;          // from its how-manyth read on
    std::string tail;  // how the console ends
  };
  const Case cases[] = {
      {"TALQUILL.OMT", 1, std::string(banner) + "CANNOT READ FILE: TALQUILL.OMT"},
      {"BOOK.TXT", 1, "\nReading...\nPage: 1CANNOT READ FILE: ./BOOK.TXT"},
      {"BOOK.TXT", 2, "CANNOT READ FILE: ./BOOK.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " from read " + std::to_string(c.from));
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions opt;
    opt.wrapper = testing::failing_call("read", box.path(c.file), "EIO", c.from);
    if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed: no read error can be injected";
    const auto r = box.run({"./BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with(c.tail)) << r.out;
    EXPECT_FALSE(box.exists("BOOK.tql"));
    for (const auto& [name, bytes] : box.files()) {
      if (name.ends_with("vz")) {
        EXPECT_EQ(testing::bucket_file_problem(bytes), "") << name;
      }
    }
    // Once the fault is gone, the rerun makes the whole index.
    for (const auto& [name, bytes] : box.files()) {
      if (name.ends_with("vz")) box.remove(name);
    }
    EXPECT_EQ(box.run({"./BOOK.TXT"}).status, 0);
    EXPECT_EQ(box.read("BOOK.tql"), reference);
  }
}

TEST(SurroundingsE2E, MemoryThatRunsOutEndsInAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine reserves more address space than any limit here allows";
  // A letter of 1,400 words, sorted in the run's largest allocation, the sort area.
  std::string text;
  for (int i = 0; i < 1400; ++i) {
    text += "a";
    for (int k = 0, n = i; k < 4; ++k, n /= 26) text += static_cast<char>('a' + n % 26);
    text += " ";
  }
  const Files want = normal_run(text);
  // From a limit the run fits in, down to one it cannot start under: every run either
  // completes the index or says that memory ran out.
  int out_of_memory = 0;
  for (std::uint64_t kb = 6144; kb > 1024; kb -= 16) {
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions opt;
    opt.memory_limit = kb * 1024;
    const auto r = box.run({"BOOK.TXT"}, opt);
    if (r.status == 0) {
      EXPECT_EQ(box.files(), want) << kb << " KB";
    } else if (r.status == 1) {
      EXPECT_TRUE(r.out.ends_with("\nCANNOT COMPLETE. OUT OF MEMORY")) << kb << " KB: " << r.out;
      ++out_of_memory;
    } else {
      break;  // too little to start the program, or to grow its stack
    }
  }
  EXPECT_GT(out_of_memory, 0);
}

}  // namespace
}  // namespace tq
