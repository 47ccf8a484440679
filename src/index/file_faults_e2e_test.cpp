// Output files in faulty and shared surroundings, through the real binary: runs at once
// on the same files, a bucket file that cannot be deleted, failures injected into the
// repair of an unfinished line and into closing, and too few descriptors. Each run
// either completes or stops with its message, and no file keeps part of a line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::index_line;
using testing::Sandbox;

const std::string waiting = "\nWaiting for another run to finish...";

// Every letter on each of many pages, so that a run spills often and lasts a while.
std::string long_text(char first) {
  std::string text;
  for (int page = 0; page < 60; ++page) {
    for (char l = 'a'; l <= 'z'; ++l) {
      for (int j = 0; j < 6; ++j) text += std::string(1, l) + first + "n" + static_cast<char>('a' + (page + j) % 20) + " ";
    }
    text += "\f";
  }
  return text;
}

std::string index_of(const std::string& text) {
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", text);
  EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
  return box.read("BOOK.tql");
}

// What runs started at once say and where they stand, for the run that has the turn: it
// goes on from its first read once each other run waits for it or has ended. Should the
// others all be held too (runs that do not take turns), it goes on as well, and the test
// fails on what they wrote, not by hanging.
class TurnsWatch {
 public:
  explicit TurnsWatch(std::size_t runs) : waits_(runs), ended_(runs), held_(runs) {}
  void waits(std::size_t k) { set(waits_, k); }
  void ended(std::size_t k) { set(ended_, k); }
  bool go(std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bool all_wait = true;
    bool all_held = true;
    for (std::size_t j = 0; j < waits_.size(); ++j) {
      if (j == k || waits_[j] || ended_[j]) continue;
      all_wait = false;
      all_held = all_held && held_[j];
    }
    held_[k] = !all_wait && !all_held;
    return !held_[k];
  }

 private:
  void set(std::vector<bool>& flags, std::size_t k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    flags[k] = true;
  }
  std::mutex mutex_;
  std::vector<bool> waits_, ended_, held_;
};

// Runs at once into one destination take turns, whatever their sources, their base
// names' directories or their working directories: the index is that of the runs one
// after the other, in any order, and no bucket file is left.
TEST(FileFaultsE2E, RunsAtOnceOnTheSameFilesGiveTheRunsOneAfterTheOther) {
  struct Run {
    const char* cwd;     // in the sandbox; "" for its root
    const char* source;  // as given, from cwd
    const char* dest;
    char text;           // which text the source holds
  };
  struct Case {
    const char* what;
    std::vector<Run> runs;
  };
  const Case cases[] = {
      {"the same source twice", {{"", "a/BOOK.TXT", "out/", 'e'}, {"", "b/BOOK.TXT", "out/", 'e'}}},
      {"two sources of one base name", {{"", "a/BOOK.TXT", "out/", 'e'}, {"", "b/BOOK.TXT", "out/", 'o'}}},
      {"from other working directories", {{"a", "BOOK.TXT", "../out/", 'e'}, {"b", "BOOK.TXT", "../out/", 'o'}}},
      {"three at once",
       {{"", "a/BOOK.TXT", "out/", 'e'}, {"", "b/BOOK.TXT", "out/", 'o'}, {"", "c/BOOK.TXT", "out/", 'i'}}},
  };
  std::map<char, std::string> reference;
  for (const char t : {'e', 'o', 'i'}) reference[t] = index_of(long_text(t));
  // With strace each run stops at its first read of its text; the run that has the turn
  // is held there until every other run says it waits: they meet in every round, however
  // loaded the machine. Wine reads out of strace's reach: rounds enough that they meet in some.
  const bool held = !testing::testing_windows_binary() && !testing::find_program("strace").empty();
  for (const Case& c : cases) {
    int waited = 0;
    for (int round = 0; round < (held ? 2 : 6); ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      Sandbox box;
      box.mkdir("out");
      for (const Run& run : c.runs) {
        const std::string at = *run.cwd ? std::string(run.cwd) + "/" : "";
        testing::write_omit(box, at);
        box.write(at + run.source, long_text(run.text));
      }
      testing::Files want = box.files();
      std::vector<testing::RunResult> results(c.runs.size());
      TurnsWatch turns(c.runs.size());
      std::vector<std::thread> threads;
      for (std::size_t k = 0; k < c.runs.size(); ++k) {
        threads.emplace_back([&, k] {
          testing::RunOptions opt;
          opt.cwd = c.runs[k].cwd;
          const std::string log = box.path("reads" + std::to_string(k) + ".log");
          if (held) {
            const std::string at = *c.runs[k].cwd ? std::string(c.runs[k].cwd) + "/" : "";
            opt.wrapper = testing::stopping_calls(
                {.call = "read", .path = box.path(at + c.runs[k].source), .first_only = true}, log);
            opt.while_running = testing::at_each_stop(
                log, "read", [&, k](const std::vector<std::string>&, int) { return turns.go(k); });
            opt.watch = [&, k](const std::string& out) {
              if (out.find(waiting) != std::string::npos) turns.waits(k);
            };
          }
          results[k] = box.run({c.runs[k].source, c.runs[k].dest}, opt);
          turns.ended(k);
          if (held) box.remove("reads" + std::to_string(k) + ".log");
        });
      }
      for (std::thread& t : threads) t.join();
      for (const auto& r : results) {
        EXPECT_EQ(r.status, 0) << r.out;
        const std::size_t at = r.out.find(waiting);
        if (at == std::string::npos) continue;
        ++waited;
        EXPECT_EQ(r.out.find("\n", at + 1), at + waiting.size()) << "said once, before the reading";
      }
      // The runs' indexes one after the other, in some order.
      std::vector<std::size_t> order(c.runs.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
      const std::string got = box.read("out/BOOK.tql");
      bool one_after_the_other = false;
      do {
        std::string runs;
        for (const std::size_t k : order) runs += reference[c.runs[k].text];
        one_after_the_other = one_after_the_other || got == runs;
      } while (std::next_permutation(order.begin(), order.end()));
      EXPECT_TRUE(one_after_the_other);
      want["out/BOOK.tql"] = got;
      EXPECT_EQ(box.files(), want);
    }
    // Held, every run but the first waits in each round.
    if (held) {
      EXPECT_EQ(waited, static_cast<int>(2 * (c.runs.size() - 1))) << c.what;
    }
    EXPECT_GT(waited, 0) << c.what << ": the runs never met, so the test proved nothing";
  }
}

TEST(FileFaultsE2E, BucketFileThatCannotBeDeletedStopsTheRun) {
  struct Case {
    const char* how;
    bool as_root_only;
  };
  for (const Case c : {Case{"sticky directory, file of another user", true}, Case{"injected EIO", false}}) {
    SCOPED_TRACE(c.how);
    if (c.as_root_only && ::geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.how << ": not root, cannot run as another user\n";
      continue;
    }
    if (testing::testing_windows_binary()) {
      // Wine runs a program only as its prefix's owner, and deletes files in its server
      // process, out of the tracer's reach.
      std::cout << "[  SKIPPED ] " << c.how << ": cannot be made to happen under Wine\n";
      continue;
    }
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", "anchor harbour\n");
    box.write("out/BOOK.Avz", bucket_line("ANVIL", 2));
    testing::RunOptions opt;
    if (c.as_root_only) {
      // Only the owner of a file may delete it from a sticky directory.
      ASSERT_EQ(::chmod(box.root().c_str(), 0755), 0);
      ASSERT_EQ(::chmod(box.path("out").c_str(), 01777), 0);
      ASSERT_EQ(::chown(box.path("out/BOOK.Avz").c_str(), 65533, 65533), 0);
      ASSERT_EQ(::chmod(box.path("out/BOOK.Avz").c_str(), 0666), 0);
      opt.uid = 65534;
    } else {
      opt.wrapper = testing::failing_call("unlink", box.path("out/BOOK.Avz"));
      if (opt.wrapper.empty()) {
        std::cout << "[  SKIPPED ] " << c.how << ": strace is not installed\n";
        continue;
      }
    }
    // strace knows the file by its full name only where a call names it.
    const auto r = box.run({"BOOK.TXT", box.path("out/")}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("\n\rOrganizing the A's\nCANNOT DELETE FILE: BOOK.Avz")) << r.out;
    EXPECT_EQ(box.read("out/BOOK.tql"), index_line("ANCHOR", 1) + index_line("ANVIL", 2));
    EXPECT_EQ(box.read("out/BOOK.Avz"), bucket_line("ANVIL", 2) + bucket_line("ANCHOR", 1));
    EXPECT_EQ(box.read("out/BOOK.Hvz"), bucket_line("HARBOUR", 1));  // later letters wait
  }
}

TEST(FileFaultsE2E, BucketFileGoneBeforeItIsDeletedCountsAsDeleted) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine deletes files out of the tracer's reach";
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", "anchor\n");
  testing::RunOptions opt;
  // Another program took it away first: the deletion finds no file.
  opt.wrapper = testing::failing_call("unlink", box.path("BOOK.Avz"), "ENOENT");
  if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed";
  const auto r = box.run({box.path("BOOK.TXT")}, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("\nINDEX DONE! It is: " + box.path("BOOK.tql"))) << r.out;
}

TEST(FileFaultsE2E, FailuresOfTheRepairAndOfClosingAreFailedWrites) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "the calls are the POSIX program's: Wine cuts files back in its server "
                    "process, out of the tracer's reach, and a close on Windows reports nothing";
  }
  const std::string text = "harbour\fhelm\fsail\n";
  const std::string reference = index_line("HARBOUR", 1) + index_line("HELM", 2) + index_line("SAIL", 3);
  const std::string unfinished = "HARBO";  // the start of a line that a kill left
  struct Case {
    std::string call;  // the system call that fails
    std::string file;  // on which file
    int from;          // from its how-manyth such call on
    std::string tail;  // how the console ends
    std::string left;  // what that file then holds
  };
  // The index file is closed four times: a copy of its descriptor after the lines of H
  // and after those of S, then a copy and the descriptor itself at the end. A failure
  // takes back what was written since the last close that went through.
  const Case cases[] = {
      {"pread64", "BOOK.Hvz", 1, "Page: 3CANNOT WRITE FILE: BOOK.Hvz", unfinished},
      {"ftruncate", "BOOK.Hvz", 1, "Page: 3CANNOT WRITE FILE: BOOK.Hvz", unfinished},
      {"close", "BOOK.Svz", 1, "Page: 3CANNOT WRITE FILE: BOOK.Svz", ""},
      {"close", "BOOK.tql", 1, "\rOrganizing the H's\nCANNOT WRITE FILE: BOOK.tql", index_line("OLDER", 9)},
      {"close", "BOOK.tql", 2, "\rOrganizing the S's\nCANNOT WRITE FILE: BOOK.tql",
       index_line("OLDER", 9) + index_line("HARBOUR", 1) + index_line("HELM", 2)},
      // The last: every letter's lines are in, and their bucket files deleted; the run
      // reports the write the system could not keep.
      {"close", "BOOK.tql", 4, "\rOrganizing the S's\nCANNOT WRITE FILE: BOOK.tql", index_line("OLDER", 9) + reference},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call + " on " + c.file + " from call " + std::to_string(c.from));
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", text);
    box.write("BOOK.Hvz", unfinished);
    box.write("BOOK.tql", index_line("OLDER", 9));
    testing::RunOptions opt;
    opt.wrapper = testing::failing_call(c.call, box.path(c.file), "EIO", c.from);
    if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed: no failure can be injected";
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with(c.tail)) << r.out;
    EXPECT_EQ(box.exists(c.file) ? box.read(c.file) : "", c.left);
    for (const auto& [name, bytes] : box.files()) {
      if (name.ends_with("vz") && name != "BOOK.Hvz") {
        EXPECT_EQ(testing::bucket_file_problem(bytes), "") << name;
      }
    }
    // The recovery: the index file and the run's bucket files deleted, the same command.
    for (const auto& [name, bytes] : box.files()) {
      if (name.ends_with("vz") || name == "BOOK.tql") box.remove(name);
    }
    EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
    EXPECT_EQ(box.read("BOOK.tql"), reference);
  }
}

TEST(FileFaultsE2E, UndoAfterAFailedCloseNeverFollowsALinkPlantedMeanwhile) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "a close on Windows reports nothing, and Wine shows a symbolic link as its target";
  }
  // The index file's close fails, and the run is held there; meanwhile its name becomes
  // a link to a file elsewhere. The cut-back goes to the file that was written, not to
  // the link.
  const std::string outside = "bytes outside the destination, to be kept\n";
  const std::string earlier = index_line("OLDER", 9);
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", "harbour\n");
  box.write("BOOK.tql", earlier);
  box.write("elsewhere/kept.txt", outside);
  testing::RunOptions opt;
  const std::string log = box.path("closes.log");
  opt.wrapper = testing::stopping_calls(
      {.call = "close", .path = box.path("BOOK.tql"), .error = "EIO", .first_only = true}, log);
  if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed: no failure can be injected";
  bool planted = false;
  opt.while_running = testing::at_each_stop(log, "close", [&](const std::vector<std::string>&, int) {
    box.remove("BOOK.tql");
    planted = ::symlink("elsewhere/kept.txt", box.path("BOOK.tql").c_str()) == 0;
    return true;
  });
  const auto r = box.run({"BOOK.TXT"}, opt);
  box.remove("closes.log");
  ASSERT_TRUE(planted);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("\rOrganizing the H's\nCANNOT WRITE FILE: BOOK.tql")) << r.out;
  EXPECT_EQ(box.read("elsewhere/kept.txt"), outside);
  EXPECT_EQ(box.files().at("BOOK.tql"), "-> elsewhere/kept.txt");
  EXPECT_EQ(box.read("BOOK.Hvz"), bucket_line("HARBOUR", 1));  // kept for the recovery
}

// Under every limit of open files from one a run fits in down to one it cannot start
// under, it completes, or it stops saying that there are too many open files with every
// bucket file it wrote as it wrote it: one descriptor short, the check of the end of the
// text's spills cannot be made, and their writes, which went through, stay.
TEST(FileFaultsE2E, TooFewDescriptorsStopTheRunAndKeepWhatWasWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers test the memory they report on through a pipe, for which the limit leaves no "
                  "descriptor: the throw of the run's failure reads to them as an object of no type";
#endif
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "Wine's own libraries and its server's connection take descriptors of the run's limit";
  }
  const std::string text =
      "anchor beacon cargo dock ember ferry gull harbour inlet jetty keel lantern mast "
      "net oar pier quay rope sail tide upwind vessel wharf xebec yacht zephyr\n";
  std::vector<std::string> words;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find_first_of(" \n", at);
    std::string word = text.substr(at, end - at);
    for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
    words.push_back(word);
  }
  ASSERT_EQ(words.size(), 26u);
  Sandbox ref;
  testing::write_omit(ref);
  ref.write("BOOK.TXT", text);
  ASSERT_EQ(ref.run({"BOOK.TXT"}).status, 0);
  const testing::Files want = ref.files();

  int highest_failure = 0;
  int lowest_success = 0;
  for (int limit = 40; limit > 0; --limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Sandbox box;
    testing::write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions opt;
    opt.open_files_limit = limit;
    const auto r = box.run({"BOOK.TXT"}, opt);
    if (r.status == 0) {
      EXPECT_EQ(highest_failure, 0) << "completed under a lower limit than one it failed under";
      EXPECT_EQ(box.files(), want);
      lowest_success = limit;
      continue;
    }
    if (r.status != 1) break;  // too few for the program to start
    if (highest_failure == 0) highest_failure = limit;
    EXPECT_TRUE(r.out.ends_with("CANNOT COMPLETE. TOO MANY OPEN FILES")) << r.out;
    EXPECT_FALSE(box.exists("BOOK.tql"));
    // The bucket files opened, A onwards, each holding the line its spill wrote.
    std::size_t opened = 0;
    while (opened < 26 && box.exists(std::string("BOOK.") + static_cast<char>('A' + opened) + "vz")) ++opened;
    EXPECT_EQ(box.files().size(), 2 + opened);
    for (std::size_t l = 0; l < opened; ++l) {
      EXPECT_EQ(box.read(std::string("BOOK.") + static_cast<char>('A' + l) + "vz"), bucket_line(words[l], 1));
    }
    if (limit == highest_failure) {
      EXPECT_EQ(opened, 26u) << "one short, every spill went through";
      EXPECT_TRUE(r.out.ends_with("\nReading...\nPage: 1CANNOT COMPLETE. TOO MANY OPEN FILES")) << r.out;
      // Nothing lost: the rerun, whose repeats go, gives the index.
      EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
      EXPECT_EQ(box.files(), want);
    }
  }
  EXPECT_EQ(highest_failure, lowest_success - 1);
  EXPECT_GT(highest_failure, 0);
  EXPECT_LE(lowest_success, 32) << "the most files a run holds open at once, as the manual page says";
}

}  // namespace
}  // namespace tq
