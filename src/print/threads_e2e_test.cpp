// A long index printed by tqprint on its threads is what one thread prints: the same
// bytes in every format, from one file of one run (a stretch a thread) and from two
// files (merged, in batches); a bad line late in it, or where two threads' stretches
// meet, gives one pass's message and status and prints nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/failure.h"
#include "indexfile/merge.h"
#include "print/printing.h"
#include "testing/lines.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;

// 24,000 words of one to many pages, a run of 700 KB: threads print it.
std::string long_index() {
  std::string out;
  for (int n = 0; n < 24000; ++n) {
    std::string word = "A";
    for (int k = 0, v = n; k < 4; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin() + 1, word.end());
    std::string pages;
    for (int p = 2; p <= 2 + n % 9; ++p) {
      pages += ',';  // in steps: GCC 12 warns wrongly about "," + string
      pages += std::to_string(p * (n % 5 + 1));
    }
    out += index_line(word, 1, pages);
  }
  return out;
}

// The index as one thread prints it, in this process.
std::string one_thread(const testing::Sandbox& box, const std::vector<std::string>& files, Format format) {
  std::vector<MergeInput> inputs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    inputs[i].name = box.path(files[i]);  // the name finds the file again
    EXPECT_TRUE(inputs[i].file.open(box.path(files[i])));
    find_runs(inputs[i]);
  }
  PrintSettings settings;
  settings.format = format;
  std::string out;
  print_index(inputs, settings, OmittedWords{}, nullptr, [&](std::string_view bytes) { out += bytes; });
  return out;
}

TEST(PrintThreadsE2E, ALongIndexPrintsAsOneThreadPrintsIt) {
  testing::Sandbox box;
  const std::string index = long_index();
  ASSERT_GT(index.size(), 600000u);
  box.write("one.tql", index);
  const std::size_t half = index.find("AAMAA");
  box.write("a.tql", index.substr(half));
  box.write("b.tql", index.substr(0, half));
  for (std::size_t f = 0; f < std::size(format_names); ++f) {
    for (const std::vector<std::string>& files : {std::vector<std::string>{"one.tql"}, {"a.tql", "b.tql"}}) {
      std::vector<std::string> args = {"--format", std::string(format_names[f])};
      args.insert(args.end(), files.begin(), files.end());
      testing::RunOptions opt;
      opt.merge_output = false;
      const testing::RunResult r = testing::run_tqprint(box, args, opt);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(r.out == one_thread(box, files, static_cast<Format>(f))) << format_names[f] << " " << files[0];
    }
  }
}

TEST(PrintThreadsE2E, ABadLineAnywhereFailsAsOnePassFails) {
  testing::Sandbox box;
  const std::string index = long_index();
  // Where the 64 KB stretches of the check meet: the line that begins at or after each
  // cut of the file's length into that many.
  const std::size_t stretches = index.size() / check_stretch_bytes;
  const std::size_t cut = index.find('\n', index.size() * 5 / stretches - 1) + 1;
  for (const std::size_t at : {cut, index.size() / 2 + 7, index.size() - 300}) {
    std::string bad = index;
    const std::size_t line = at == cut ? cut : bad.find('\n', at) + 1;
    bad.insert(line, "AZZZ not an index line\r\n");
    box.write("bad.tql", bad);
    MergeInput in;
    in.name = "bad.tql";
    ASSERT_TRUE(in.file.open(box.path("bad.tql")));
    std::string want;
    try {
      find_runs(in);
    } catch (const Failure& f) {
      want = "tqprint: " + f.message + "\n";
    }
    ASSERT_NE(want, "");
    testing::RunOptions opt;
    opt.merge_output = false;
    const testing::RunResult r = testing::run_tqprint(box, {"bad.tql"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, want);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace tq
