// tqmerge through the real binary: options, runs appended to one file, inputs
// that are not index files, files it cannot open, standard output that is one of its
// inputs, and the memory it needs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "indexfile/indexline.h"
#include "indexfile/merge.h"
#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/merging.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::run_tqmerge;
using testing::Sandbox;

// A word field and what follows it.
std::string word_and(std::string word, std::string_view rest) {
  word.resize(20, ' ');
  return word + std::string(rest);
}

const std::string good = index_line("HARBOUR", 3, ",7") + index_line("LANTERN", 1) + index_line("SHORE", 2, ",3");

// A bad line anywhere in any input: a message naming the file, the line and the column,
// status 1, nothing on standard output, and every file as it was.
TEST(TqmergeE2E, LinesThatAreNotIndexLines) {
  std::string binary;
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  const std::string too_long(longest_index_line() + 10, 'A');
  struct Case {
    std::string bytes;
    std::string where;  // line:column
    std::string what;
  };
  const Case cases[] = {
      {good + word_and("harbour", "    3\r\n"), "4:1", "the word field is not a word in capitals blank-filled to 20"},
      {"The keeper climbed to the lamp room.\r\n", "1:2", "the word field is not a word in capitals blank-filled to 20"},
      {binary, "1:1", "the word field is not a word in capitals blank-filled to 20"},
      {good + "\r\n" + good, "4:1", "shorter than a word field and a first page"},
      {index_line("CAT", 1) + word_and("DOG", "  abc\r\n"), "2:22", "the first page is not a page number in 4 characters or ****"},
      {word_and("DOG", "    1,2,x3\r\n"), "1:29", "a further page is not a page number or ****"},
      {word_and("DOG", "    1,10000\r\n"), "1:27", "a further page is not a page number or ****"},
      {word_and("DOG", "    1;2\r\n"), "1:26", "a further page does not start with a comma"},
      {word_and("DOG", "    9,2\r\n"), "1:27", "the pages are not in ascending order"},
      {good + too_long, "4:" + std::to_string(longest_index_line() + 1), "longer than any index line"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("good.tql", good);
    box.write("bad.tql", c.bytes);
    const auto before = box.files();
    const auto r = run_tqmerge(box, {"good.tql", "bad.tql"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tqmerge: bad.tql:" + c.where + ": not an index line: " + c.what + "\n");
    EXPECT_EQ(box.files(), before);
  }
}

TEST(TqmergeE2E, AnEmptyInputAddsNothing) {
  Sandbox box;
  box.write("a.tql", good);
  box.write("empty.tql", "");
  EXPECT_EQ(run_tqmerge(box, {"empty.tql"}).out, "");
  const auto r = run_tqmerge(box, {"empty.tql", "a.tql"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, good);
}

// Runs appended to one file: a line whose word does not come after the one before it
// starts the next run, also when it is the same word.
TEST(TqmergeE2E, RunsAppendedToOneFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string merged;
  };
  const Case cases[] = {
      {"the last word of a run is the first of the next", index_line("ANCHOR", 1) + index_line("ANCHOR", 2),
       index_line("ANCHOR", 1, ",2")},
      {"and of the one after that, with a page of the first",
       index_line("ANCHOR", 1) + index_line("ANCHOR", 2) + index_line("ANCHOR", 1, ",3"),
       index_line("ANCHOR", 1, ",2,3")},
      {"a run that starts before the last word", good + index_line("LANTERN", 4),
       index_line("HARBOUR", 3, ",7") + index_line("LANTERN", 1, ",4") + index_line("SHORE", 2, ",3")},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("a.tql", c.bytes);
    const auto r = run_tqmerge(box, {"a.tql"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.out, c.merged) << c.what;
  }
}

// Each input is read twice, from any offset: only an ordinary file will do. A named pipe
// with no writer is refused at once, not waited on, and the null device is refused, not
// merged as an empty index. The message gives the system's reason, or says what the
// file is not.
TEST(TqmergeE2E, InputsThatCannotBeOpened) {
  const std::pair<std::string, std::string> cases[] = {
      {"missing.tql", "No such file or directory"}, {"dir.tql", "Is a directory"},
      // Windows has no reason of its own for a file taken for a directory.
      {"a.tql/x", testing::testing_windows_binary() ? "No such file or directory" : "Not a directory"},
      {"pipe.tql", "it is not an ordinary file"},
      {"/dev/null", "it is not an ordinary file"},
  };
  for (const auto& [name, reason] : cases) {
    Sandbox box;
    box.write("a.tql", good);
    box.mkdir("dir.tql");
    ASSERT_EQ(::mkfifo(box.path("pipe.tql").c_str(), 0644), 0);
    testing::RunOptions opt;
    opt.kill_after = std::chrono::seconds(20);  // a merge waiting for a writer fails, not hangs
    const auto r = run_tqmerge(box, {"a.tql", name}, opt);
    EXPECT_FALSE(r.killed) << name;
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "tqmerge: cannot open " + name + ": " + reason + "\n");
  }
}

// Standard output appended to an input would change it while it is read: refused by the
// file it is, whatever name reaches it. Another file gets the index.
TEST(TqmergeE2E, StandardOutputOntoAnInputIsRefused) {
  struct Case {
    const char* out;  // standard output appends to this name
    bool hard;        // made a hard link to b.tql, else a symbolic one (unless b.tql)
  };
  for (const Case c : {Case{"b.tql", false}, Case{"same.tql", true}, Case{"link.tql", false}}) {
    Sandbox box;
    box.write("a.tql", good);
    box.write("b.tql", index_line("ANCHOR", 9));
    if (std::string(c.out) != "b.tql") {
      const std::string to = box.path(c.out);
      ASSERT_EQ(c.hard ? ::link(box.path("b.tql").c_str(), to.c_str()) : ::symlink("b.tql", to.c_str()), 0);
    }
    const auto before = box.files();
    testing::RunOptions opt;
    opt.stdout_to = c.out;
    const auto r = run_tqmerge(box, {"a.tql", "b.tql"}, opt);
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_EQ(r.err, "tqmerge: standard output is the input b.tql: write the index to another file\n");
    EXPECT_EQ(box.files(), before) << c.out;
  }
  Sandbox box;
  box.write("a.tql", good);
  box.write("b.tql", index_line("ANCHOR", 9));
  testing::RunOptions opt;
  opt.stdout_to = "book.tql";
  const auto r = run_tqmerge(box, {"a.tql", "b.tql"}, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("book.tql"), index_line("ANCHOR", 9) + good);
}

// A file that standard output cannot take whole is left as it was before the run.
TEST(TqmergeE2E, StandardOutputThatCannotBeWritten) {
  Sandbox box;
  box.write("a.tql", good);
  box.write("book.tql", "kept\r\n");
  testing::RunOptions opt;
  opt.stdout_to = "book.tql";
  opt.file_size_limit = 40;
  const auto r = run_tqmerge(box, {"a.tql"}, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tqmerge: cannot write standard output\n");
  // Wine cannot cut a standard output it was handed as a Unix descriptor.
  if (!testing::is_windows_program(testing::tqmerge_path())) {
    EXPECT_EQ(box.read("book.tql"), "kept\r\n");
  }
  EXPECT_EQ(box.read("a.tql"), good);
}

// A read error while checking the input, and while merging it: before anything is
// written, or, in an index larger than the merge reads at once, after lines went out.
TEST(TqmergeE2E, ReadErrors) {
  // 8,000 lines of 37 bytes: the checking pass reads them in 6 reads (Wine reads a few
  // bytes more when it opens the file, and twice when the merge looks it up by name
  // again), the merge in reads of 16 KB, so the 12th read fails once lines have gone out.
  std::string large;
  for (int n = 0; n < 8000; ++n) {
    std::string word = "W";
    for (int k = 0, v = n; k < 3; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin() + 1, word.end());
    large += index_line(word, n % 9000 + 1, ",9001,9002");
  }
  struct Case {
    const std::string* bytes;
    int from;  // the first read that fails: the checking pass reads a small file twice
    bool late;
  };
  for (const Case c : {Case{&good, 1, false}, Case{&good, 3, false}, Case{&large, 12, true}}) {
    Sandbox box;
    box.write("a.tql", *c.bytes);
    testing::RunOptions opt;
    opt.wrapper = testing::failing_call("pread64", box.path("a.tql"), "EIO", c.from);
    if (opt.wrapper.empty()) GTEST_SKIP() << "strace is not installed";
    const auto r = run_tqmerge(box, {"a.tql"}, opt);
    EXPECT_EQ(r.status, 1) << c.from;
    EXPECT_EQ(r.out.empty(), !c.late) << c.from;
    EXPECT_EQ(r.err, c.late ? "tqmerge: cannot read a.tql: Input/output error\n"
                              "tqmerge: the index on standard output is incomplete: do not use it\n"
                            : "tqmerge: cannot read a.tql: Input/output error\n")
        << c.from;
  }
}

// The smallest address space limit, in steps of 256 KB, in which tqmerge merges a
// one-line index; 0 when it does not start under 16 MB.
std::uint64_t smallest_memory_limit(const Sandbox& box) {
  box.write("one.tql", index_line("ANCHOR", 9));
  testing::RunOptions opt;
  for (std::uint64_t kb = 1024; kb <= 16384; kb += 256) {
    opt.memory_limit = kb * 1024;
    if (run_tqmerge(box, {"one.tql"}, opt).status == 0) return kb * 1024;
  }
  return 0;
}

bool memory_limits_hold() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#endif
  return !testing::is_windows_program(testing::tqmerge_path());
}
const char* no_memory_limits = "AddressSanitizer and Wine reserve more address space than any limit here allows";

// An index whose lines go down, each line a run of its own: n words of `letters` letters
// from the last down, each on page `page`.
std::string falling_lines(int n, int letters, int page) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) {
    std::string word;
    for (int k = 0, v = i; k < letters; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin(), word.end());
    out += index_line(word, page);
  }
  return out;
}

// 17,576 one-line runs, and the same words again with another page: each word once,
// with both pages, in order.
TEST(TqmergeE2E, LinesThatGoDownAreEachARun) {
  Sandbox box;
  box.write("down.tql", falling_lines(17576, 3, 1) + falling_lines(17576, 3, 2));
  const std::string rising = falling_lines(17576, 3, 1);
  std::string want;
  for (std::size_t at = rising.size(); at > 0; at -= 27) want += rising.substr(at - 27, 25) + ",2\r\n";
  const auto r = run_tqmerge(box, {"down.tql"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == want) << "the merged index differs";
}

// 300,000 one-line runs (8 MB) merge within the bound of the merge's memory.
TEST(TqmergeE2E, ManyRunsMergeWithinTheMemoryBound) {
  if (!memory_limits_hold()) GTEST_SKIP() << no_memory_limits;
  Sandbox box;
  const std::uint64_t base = smallest_memory_limit(box);
  ASSERT_GT(base, 0u) << "tqmerge does not start under 16 MB";
  box.write("down.tql", falling_lines(300000, 4, 7));
  testing::RunOptions opt;
  opt.memory_limit = base + merge_memory_limit;
  const auto r = run_tqmerge(box, {"down.tql"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.size(), box.read("down.tql").size());
  EXPECT_EQ(testing::index_order_problem(r.out), "");
}

// More runs than the bound allows, in one input or in all of them together: refused
// before anything is written.
TEST(TqmergeE2E, MoreRunsThanTheMemoryBoundAreRefused) {
  const std::string bound = std::to_string(merge_memory_limit >> 20) + " MB";
  Sandbox box;
  box.write("down.tql", falling_lines(700000, 5, 1));
  auto r = run_tqmerge(box, {"down.tql"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("tqmerge: down.tql:")) << r.err;
  EXPECT_TRUE(r.err.ends_with(": too many runs: merging them would take more than " + bound + "\n")) << r.err;

  box.write("down.tql", falling_lines(400000, 4, 1));
  box.write("again.tql", falling_lines(400000, 4, 2));
  r = run_tqmerge(box, {"down.tql", "again.tql"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tqmerge: too many runs: merging the inputs would take more than " + bound + "\n");
}

// The memory the merge needs does not grow with its input: under the smallest address
// space limit in which it merges a one-line index, it merges an index twice as big as
// that limit too. The limit is what the build needs (its C++ runtime linked in or
// loaded), so the index is made to its measure.
TEST(TqmergeE2E, MemoryDoesNotGrowWithTheIndexes) {
  if (!memory_limits_hold()) GTEST_SKIP() << no_memory_limits;
  Sandbox box;
  const std::uint64_t base = smallest_memory_limit(box);
  ASSERT_GT(base, 0u) << "tqmerge does not start under 16 MB";
  testing::RunOptions opt;
  opt.memory_limit = base + 256 * 1024;
  // Two runs in one file, a line of each for every word: the second adds page 9002 to
  // every word. Words of six letters, ascending as n does.
  const std::size_t per_word = index_line("AAAAAA", 1, ",9001").size() + index_line("AAAAAA", 9002).size();
  const std::size_t words = *opt.memory_limit * 2 / per_word + 1;
  std::string first_run;
  std::string second_run;
  std::string want;
  for (std::size_t n = 0; n < words; ++n) {
    std::string word = "A";
    for (std::size_t k = 0, v = n; k < 5; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin() + 1, word.end());
    const int page = static_cast<int>(n % 9000) + 1;
    first_run += index_line(word, page, ",9001");
    second_run += index_line(word, 9002);
    want += index_line(word, page, ",9001,9002");
  }
  ASSERT_GT(first_run.size() + second_run.size(), *opt.memory_limit);  // more than it may hold
  box.write("big.tql", first_run + second_run);
  const auto r = run_tqmerge(box, {"big.tql"}, opt);
  EXPECT_EQ(r.status, 0) << base / 1024 << " KB: " << r.err;
  EXPECT_TRUE(r.out == want) << "the merged index differs";
}

}  // namespace
}  // namespace tq
