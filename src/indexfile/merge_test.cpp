// One word's lines from several runs merged into one line; runs of files given as
// byte ranges merged without a checking pass.
#include "indexfile/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/helpers.h"
#include "indexfile/indexline.h"
#include "indexfile/indexline_plain.h"
#include "indexfile/wordmerge.h"
#include "testing/tempdir.h"

namespace tq {
namespace {

std::string line(std::string word, std::string_view pages) {
  word.resize(20, ' ');
  return word + " " + std::string(pages);
}

TEST(WordMerger, EveryPageOnceInPageStringOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;  // each input line's first page field and further pages
    std::string want;
  };
  const Case cases[] = {
      {"one line stays as it is", {"   3,7,12"}, "   3,7,12"},
      {"parts one after the other", {"  41,42", "   1,2,40"}, "   1,2,40,41,42"},
      {"interleaved", {"   2,4,6", "   1,3,5,7"}, "   1,2,3,4,5,6,7"},
      {"a page in both once", {"   5,9", "   5,6", "   9"}, "   5,6,9"},
      {"one line's last page the next one's first", {"   5,7", "   1,5"}, "   1,5,7"},
      {"a line of that one page between them", {"   5,9", "   5", "   1,5"}, "   1,5,9"},
      {"first page from a later line", {" 100,200", "  12,15"}, "  12,15,100,200"},
      // Byte order of page strings: one-digit pages, then -5, then 10; **** before 1000.
      {"negative pages", {"  10", "   3", "  -5"}, "   3,65531,10"},
      {"three-digit negative last", {"  -5,12", " -99"}, "  -5,12,65437"},
      {"overflow mark once", {"  12,****", "****,1000", "  99,****"}, "  12,99,****,1000"},
      {"overflow mark first", {"****", "1000,2000"}, "****,1000,2000"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& p : c.pages) lines.push_back(line("WORD", p));
    std::vector<std::string_view> views(lines.begin(), lines.end());
    for (std::string_view v : views) ASSERT_EQ(check_index_line(v).fault, LineFault::none) << v;
    std::string out;
    EXPECT_EQ(WordMerger().merge(views, out), views.size());
    EXPECT_EQ(out, line("WORD", c.want) + "\r\n") << c.what;
  }
}

// Random pages, given out to lines apart (each line a stretch of the pages, as parts of a
// book have them, and now and then the page a stretch begins on also the last of the one
// before, as when a part ended on it) or at random: the merged line is the writer's line
// of all of them.
TEST(WordMerger, AnyPagesAsTheWriterWouldListThem) {
  std::vector<std::string> all;
  for (unsigned v = 0; v <= UINT16_MAX; ++v) all.emplace_back(format_page(static_cast<std::uint16_t>(v)).data(), 4);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::mt19937 rng(1226);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n_lines = std::uniform_int_distribution<std::size_t>(2, 9)(rng);
    const bool apart = round % 2 == 0;
    std::vector<std::set<std::string>> pages(n_lines);
    std::set<std::string> every;
    const std::size_t n_pages = std::uniform_int_distribution<std::size_t>(n_lines, 60)(rng);
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, all.size() - n_pages)(rng);
    const auto step = static_cast<std::size_t>(round % 3 + 1);  // pages next to each other, or apart
    for (std::size_t k = 0; k < n_pages; ++k) {
      const std::string& page = all[from + k * step % (all.size() - from)];
      const std::size_t line =
          apart ? k * n_lines / n_pages : std::uniform_int_distribution<std::size_t>(0, n_lines - 1)(rng);
      pages[line].insert(page);
      if (apart && round % 4 == 0 && line > 0 && pages[line].size() == 1) pages[line - 1].insert(page);
      every.insert(page);
    }
    std::vector<std::string> lines;
    for (const auto& set : pages) {
      if (set.empty()) continue;
      std::string l;
      for (const std::string& p : set) {
        l.empty() ? append_line_start(l, "WORD                ", p) : append_further_page_plain(l, p);
      }
      lines.push_back(l);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    std::string want;
    for (const std::string& p : every) {
      want.empty() ? append_line_start(want, "WORD                ", p) : append_further_page_plain(want, p);
    }
    std::vector<std::string_view> views(lines.begin(), lines.end());
    std::string out;
    ASSERT_EQ(WordMerger().merge(views, out), views.size());
    ASSERT_EQ(out, want + "\r\n") << round;
  }
}

// Lines of a file that changed since it was checked: the merge names the line and reads
// no byte outside it.
TEST(WordMerger, LinesThatAreNoLongerIndexLinesAreNamed) {
  const std::string good = line("WORD", "   3,7");
  const std::string bad[] = {line("WORD", "   5,x"), line("WORD", "   5,"), line("WORD", "  x5"),
                             line("WORD", "   5,,9"), line("WORD", "   5 9"), "WORD"};
  for (const std::string& b : bad) {
    for (const bool first : {true, false}) {
      const std::vector<std::string_view> lines =
          first ? std::vector<std::string_view>{b, good} : std::vector<std::string_view>{good, b};
      WordMerger merger;
      std::string out;
      EXPECT_EQ(merger.merge(lines, out), first ? 0u : 1u) << b;
    }
  }
}

// Runs of a file given as ranges: the index merge_runs gives, from any thread at once.
TEST(MergeRanges, RangesMergeAsTheirRunsDo) {
  std::string runs[3];
  for (int n = 0; n < 3000; ++n) {
    std::string word = "A";
    for (int k = 0, v = n; k < 3; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
    std::reverse(word.begin() + 1, word.end());
    const int run = n % 3;
    runs[run] += line(word, run == 0 ? "   1,2" : run == 1 ? "   3" : "****") + "\r\n";
  }
  // A line longer than a range's first buffer, in the last run.
  std::string longest = line("ZZZZ", "   1");
  for (int p = 2; p < 9000; ++p) {
    longest += ',';  // in steps: GCC 12 warns wrongly about "," + string
    longest += std::to_string(p);
  }
  runs[2] += longest + "\n";
  testing::TempDir box;
  box.write("a.tql", runs[0] + runs[1] + runs[2]);
  MergeInput in;
  in.name = box.path("a.tql");  // the name finds the file again
  ASSERT_TRUE(in.file.open(box.path("a.tql")));
  find_runs(in);
  ASSERT_EQ(in.runs.size(), 3u);
  std::string want;
  merge_runs(std::span<MergeInput>(&in, 1), [&](std::string_view l) { want += l; });
  ASSERT_NE(want.find(longest + "\r\n"), std::string::npos);

  const std::uint64_t b1 = runs[0].size(), b2 = b1 + runs[1].size(), end = b2 + runs[2].size();
  const std::vector<MergeRange> ranges = {{"a.tql", &in.file, b2, end}, {"a.tql", &in.file, 0, b1},
                                          {"a.tql", &in.file, b1, b2}};
  std::string got[4];
  std::vector<std::thread> threads;
  for (std::string& g : got) {
    threads.emplace_back([&] { merge_ranges(ranges, [&](std::string_view l) { g += l; }); });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& g : got) EXPECT_TRUE(g == want);

  // A range past the end of the file ends early.
  const std::vector<MergeRange> past = {{"a.tql", &in.file, b2, end + 10}};
  try {
    merge_ranges(past, [](std::string_view) {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.message, "a.tql changed while it was read");
  }
}


// What find_runs found, or the failure it ended with.
std::string runs_found(const std::string& path, Helpers* helpers, std::uint64_t stretch_bytes) {
  MergeInput in;
  in.name = "a.tql";
  if (!in.file.open(path)) return "cannot open";
  try {
    find_runs(in, helpers, stretch_bytes);
  } catch (const Failure& f) {
    return f.message;
  }
  std::string out = "checked " + std::to_string(in.checked);
  for (const RunStart& r : in.runs) {
    out += "; " + std::to_string(r.offset) + " line " + std::to_string(r.line) + " digest " +
           std::to_string(r.digest) + " longest " + std::to_string(r.longest);
  }
  return out;
}

// An index checked in stretches by several threads, cut at every place that 2 to 32
// stretches put a cut: the same runs (their digests too) and the same first fault as
// one pass, a fault late, in the middle, at the first line or where stretches meet, and
// the runs about a line that stretches lie within.
TEST(FindRuns, StretchesAtOnceFindWhatOnePassFinds) {
  std::string runs;
  for (int n = 0; n < 60; ++n) {
    // Runs of four lines (WDA, WDB, WDC, WDD, WCE, ...), and a word repeated starts a run.
    std::string word = "W";
    word += static_cast<char>('Z' - n / 4);
    word += static_cast<char>('A' + (n == 31 ? 30 : n) % 26);
    runs += line(word, n % 7 == 0 ? "   1,2,3,4,5,****" : "   9") + (n % 3 == 0 ? "\r\n" : "\n");
  }
  std::vector<std::string> indexes = {runs, runs.substr(0, runs.find('\n') + 1), "", runs + line("ZZ", "   1")};
  for (const std::size_t at : {std::size_t{0}, runs.size() / 2, runs.size() - 30}) {
    const std::size_t start = runs.rfind('\n', at == 0 ? 0 : at - 1);
    std::string bad = runs;
    bad.insert(at == 0 ? 0 : start + 1, "WORD     no pages\n");
    indexes.push_back(bad);
  }
  std::string too_long = runs;
  too_long.insert(runs.size() / 3, std::string(70000, '7'));
  indexes.push_back(too_long);
  // A line longer than many stretches, in which none begins, and a run begun after it.
  std::string many_pages = "   1";
  for (int p = 2; p <= 700; ++p) many_pages.append(",").append(std::to_string(p));
  indexes.push_back(line("WB", "   3") + "\n" + line("WC", many_pages) + "\n" + line("WA", "   2") + "\n" +
                    line("WD", "   4") + "\n");
  testing::TempDir box;
  Helpers helpers(15);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    box.write("a.tql", indexes[i]);
    const std::string want = runs_found(box.path("a.tql"), nullptr, check_stretch_bytes);
    for (std::uint64_t count = 2; count <= 32; ++count) {
      const std::uint64_t bytes = std::max<std::uint64_t>(indexes[i].size() / count, 1);
      EXPECT_EQ(runs_found(box.path("a.tql"), &helpers, bytes), want) << "index " << i << ", " << count << " stretches";
    }
  }
}

}  // namespace
}  // namespace tq
