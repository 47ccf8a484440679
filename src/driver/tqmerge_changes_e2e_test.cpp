// tqmerge on an input that changes between its two passes, made for real: strace stops
// the program at each of its reads of the input, and the change is made at the stop
// that follows the read which found the end of the file, the end of the checking pass.
// tqprint reads its inputs through the same merge, and takes back its output the same way.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/merging.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::RunOptions;
using testing::RunResult;
using testing::Sandbox;

// The offset a read as strace shows it was made at: "pread64(3, "..."..., 16384, 0) = 16384".
std::string read_offset(const std::string& line) {
  const std::size_t end = line.rfind(") = ");
  const std::size_t comma = line.rfind(", ", end);
  return end == std::string::npos || comma == std::string::npos ? "" : line.substr(comma + 2, end - comma - 2);
}

// Runs tqmerge with every read of input stopped until the test lets it go on; change is
// made at the stop after the first read that returned no byte (the end of the checking
// pass), or with `during`, after the merge's first read that is not at the start of the
// file (it has read the start already: Wine reads a file's first bytes too when it opens
// it). Sets traced to whether strace is there, and changed to whether the change was made.
RunResult run_changed(const Sandbox& box, const std::vector<std::string>& args, const std::string& input,
                      const std::function<void()>& change, bool during, RunOptions opt, bool& traced, bool& changed,
                      bool print = false) {
  const std::string log = box.path("reads.log");
  opt.wrapper = testing::stopping_calls({.call = "pread64", .path = box.path(input)}, log);
  traced = !opt.wrapper.empty();
  changed = false;
  if (!traced) return {};
  opt.while_running = testing::at_each_stop(log, "pread64", [&](const std::vector<std::string>& reads, int) {
    // The checking pass ends at the first read that found the end of the file.
    const auto at_end =
        std::find_if(reads.begin(), reads.end(), [](const std::string& r) { return r.ends_with(" = 0"); });
    const bool ending = at_end != reads.end() && at_end + 1 == reads.end();  // it stands after that read
    const bool now = during ? at_end != reads.end() && !ending && read_offset(reads.back()) != "0" : ending;
    if (now && !changed) {
      change();
      changed = true;
    }
    return true;
  });
  const RunResult r = print ? testing::run_tqprint(box, args, opt) : testing::run_tqmerge(box, args, opt);
  box.remove("reads.log");
  return r;
}

// One run of 6,000 lines of 36 bytes (216 KB, more than the merge reads of a run at once) and
// another input beside it.
std::string big_index() {
  std::string out;
  for (int n = 0; n < 6000; ++n) {
    std::string word = "B";
    for (int k = 0, v = n; k < 4; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin() + 1, word.end());
    out += index_line(word, n % 900 + 1, ",901,1203");
  }
  return out;
}
const std::string small_index = index_line("ANCHOR", 4) + index_line("BAAAA", 2, ",7");
const std::string merged = [] {
  std::string b = big_index();
  return index_line("ANCHOR", 4) + index_line("BAAAA", 1, ",2,7,901,1203") + b.substr(b.find("\r\n") + 2);
}();

struct Change {
  const char* what;
  std::function<void(const Sandbox&)> make;
  bool during;  // made while the merge reads the input, not before
  bool late;    // found only when the merge reads the changed bytes, after lines went out
};

const Change changes[] = {
    {"cut at a line boundary", [](const Sandbox& box) { std::filesystem::resize_file(box.path("big.tql"), 36 * 3000); },
     false, false},
    {"cut inside the last line",
     [](const Sandbox& box) { std::filesystem::resize_file(box.path("big.tql"), big_index().size() - 5); }, false,
     false},
    {"a line added", [](const Sandbox& box) { box.write("big.tql", big_index() + index_line("ZEBRA", 3)); }, false,
     false},
    // The same length, every line still an index line in order: only the bytes tell.
    {"a page rewritten in place",
     [](const Sandbox& box) {
       std::fstream f(box.path("big.tql"), std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(static_cast<std::streamoff>(big_index().size() - 6));  // the last line's last page
       f.write("1202", 4);
     },
     false, true},
    // Two lines' words swapped near the end: found at the first that is out of order.
    {"words put out of order in place",
     [](const Sandbox& box) {
       std::fstream f(box.path("big.tql"), std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(static_cast<std::streamoff>(big_index().size() - 36 - 36 + 4));
       f.write("T", 1);  // BAIWS becomes BAIWT, the word of the line after it
     },
     false, true},
    // Another file of the same bytes put in its place: what was checked is not what the
    // name now holds.
    {"another file under its name",
     [](const Sandbox& box) {
       box.write("new.tql", big_index());
       std::filesystem::rename(box.path("new.tql"), box.path("big.tql"));
     },
     false, false},
    // While the merge reads it: found at the end of the merge, all lines written.
    {"a line added while it is merged",
     [](const Sandbox& box) { box.write("big.tql", big_index() + index_line("ZEBRA", 3)); }, true, true},
    // After the merge's first read of it: the run ends early.
    {"cut while it is merged", [](const Sandbox& box) { std::filesystem::resize_file(box.path("big.tql"), 36 * 3000); },
     true, true},
};

// Standard output an ordinary file: left as it was before the run.
TEST(TqmergeChangesE2E, AChangedInputLeavesTheOutputFileAsItWas) {
  if (testing::is_windows_program(testing::tqmerge_path())) {
    GTEST_SKIP() << "Wine cannot cut a standard output it was handed as a Unix descriptor "
                    "(SetEndOfFile fails with ERROR_INVALID_HANDLE)";
  }
  ASSERT_EQ(big_index().size(), 6000u * 36);
  for (const Change& c : changes) {
    Sandbox box;
    box.write("big.tql", big_index());
    box.write("small.tql", small_index);
    box.write("book.tql", "kept from before\r\n");
    RunOptions opt;
    opt.stdout_to = "book.tql";
    bool traced = false;
    bool changed = false;
    const RunResult r =
        run_changed(box, {"small.tql", "big.tql"}, "big.tql", [&] { c.make(box); }, c.during, opt, traced, changed);
    if (!traced) GTEST_SKIP() << "strace is not installed";
    ASSERT_TRUE(changed) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "tqmerge: big.tql changed while it was read\n") << c.what;
    EXPECT_TRUE(box.read("book.tql") == "kept from before\r\n") << c.what;
    EXPECT_EQ(box.read("small.tql"), small_index);
  }
}

// Standard output a pipe: what went out stays (the changed line too, here), and the
// message says it is not the index.
TEST(TqmergeChangesE2E, AChangedInputMarksThePipedOutputIncomplete) {
  for (const Change& c : changes) {
    Sandbox box;
    box.write("big.tql", big_index());
    box.write("small.tql", small_index);
    bool traced = false;
    bool changed = false;
    const RunResult r =
        run_changed(box, {"small.tql", "big.tql"}, "big.tql", [&] { c.make(box); }, c.during, {}, traced, changed);
    if (!traced) GTEST_SKIP() << "strace is not installed";
    ASSERT_TRUE(changed) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    if (c.late) {
      EXPECT_FALSE(r.out.empty()) << c.what;
      EXPECT_EQ(testing::index_order_problem(r.out), "") << c.what;  // what went out is in order
      EXPECT_EQ(r.err,
                "tqmerge: big.tql changed while it was read\n"
                "tqmerge: the index on standard output is incomplete: do not use it\n")
          << c.what;
    } else {
      EXPECT_EQ(r.out, "") << c.what;  // found before any line went out
      EXPECT_EQ(r.err, "tqmerge: big.tql changed while it was read\n") << c.what;
    }
  }
}

// The same stops with nothing changed: the index as always.
TEST(TqmergeChangesE2E, StopsBetweenThePassesAloneChangeNothing) {
  Sandbox box;
  box.write("big.tql", big_index());
  box.write("small.tql", small_index);
  bool traced = false;
  bool changed = false;
  const RunResult r = run_changed(box, {"small.tql", "big.tql"}, "big.tql", [] {}, false, {}, traced, changed);
  if (!traced) GTEST_SKIP() << "strace is not installed";
  EXPECT_TRUE(changed);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == merged) << "the merged index differs";
}

// tqprint, whose index is printed as the merge goes: a change found after lines went out
// leaves an output file as it was, and marks a pipe's output incomplete.
TEST(TqmergeChangesE2E, TqprintTakesBackItsOutputTheSameWay) {
  if (testing::is_windows_program(testing::tqprint_path())) {
    GTEST_SKIP() << "Wine cannot cut a standard output it was handed as a Unix descriptor";
  }
  const Change& late = changes[6];  // a line added while it is merged
  for (const bool to_file : {true, false}) {
    SCOPED_TRACE(to_file ? "to a file" : "to a pipe");
    Sandbox box;
    box.write("big.tql", big_index());
    box.write("small.tql", small_index);
    box.write("book.txt", "kept from before\n");
    RunOptions opt;
    if (to_file) opt.stdout_to = "book.txt";
    bool traced = false;
    bool changed = false;
    const RunResult r = run_changed(box, {"small.tql", "big.tql"}, "big.tql", [&] { late.make(box); }, late.during,
                                    opt, traced, changed, true);
    if (!traced) GTEST_SKIP() << "strace is not installed";
    ASSERT_TRUE(changed);
    EXPECT_EQ(r.status, 1);
    if (to_file) {
      EXPECT_EQ(r.err, "tqprint: big.tql changed while it was read\n");
      EXPECT_TRUE(box.read("book.txt") == "kept from before\n");
    } else {
      EXPECT_FALSE(r.out.empty());
      EXPECT_EQ(r.err,
                "tqprint: big.tql changed while it was read\n"
                "tqprint: the index on standard output is incomplete: do not use it\n");
    }
  }
}

}  // namespace
}  // namespace tq
