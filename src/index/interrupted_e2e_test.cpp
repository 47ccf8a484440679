// Interrupted runs through the real binary: a run over a text of many pages is killed
// (SIGKILL) at random moments, during the scan, between and during spills, and during the
// sort phase. Whatever the moment, the bucket files it leaves hold whole lines (but for the
// start of one, when the kill stopped a write part way), and the recovery (the index file
// and the run's bucket files deleted, the same command again) gives the uninterrupted
// run's index byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Sandbox;
using testing::write_omit;
using std::chrono::microseconds;

constexpr std::uint32_t seed = 7031;  // fixed, so that a failure can be replayed

// Forty pages; on each, six words of every letter, each said twelve times in shuffled
// order. A page adds at most twelve lines to a letter's bucket file (its six pairs, and
// the same six again after a spill), so a killed run and its rerun together stay far
// below what one letter may hold.
std::string make_text(std::mt19937& rng) {
  std::string text;
  for (int page = 0; page < 40; ++page) {
    std::vector<std::string> words;
    for (char l = 'a'; l <= 'z'; ++l) {
      for (int j = 0; j < 6; ++j) {
        words.push_back(std::string(1, l) + "ent" + static_cast<char>('a' + (page * 5 + j * 7) % 12));
      }
    }
    if (page > 0) text += "\f";
    for (int round = 0; round < 12; ++round) {
      std::shuffle(words.begin(), words.end(), rng);
      for (std::size_t i = 0; i < words.size(); ++i) text += words[i] + (i % 12 == 11 ? "\n" : " ");
    }
  }
  return text;
}

enum class Phase { before_spills, scan, sort, done };

struct Kill {
  microseconds at;
  Phase phase;
};

TEST(InterruptedE2E, KilledAtAnyMomentTheRerunGivesTheSameIndex) {
  std::mt19937 rng(seed);
  const std::string text = make_text(rng);

  // The uninterrupted run, timed, for the index, for the span of the kill moments and for
  // that of the sort phase: from when the index file appears (the first letter's lines
  // going in) to the end.
  std::string reference;
  std::vector<microseconds> took;
  std::vector<microseconds> sorting;
  for (int i = 0; i < 3; ++i) {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions watch;
    watch.watch_file = "BOOK.tql";
    const auto start = std::chrono::steady_clock::now();
    const auto r = box.run({"BOOK.TXT"}, watch);
    took.push_back(std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(r.file_seen_after.has_value());
    sorting.push_back(took.back() - *r.file_seen_after);
    if (i == 0) reference = box.read("BOOK.tql");
    ASSERT_EQ(box.read("BOOK.tql"), reference);
  }
  std::sort(took.begin(), took.end());
  std::sort(sorting.begin(), sorting.end());
  const microseconds span = took[1];

  std::vector<Kill> kills;
  std::map<Phase, int> count;
  int unfinished = 0;  // kills that stopped a spill part way
  // at: from the start, or with from_index, from when the index file appears.
  auto kill_at = [&](microseconds at, bool from_index = false) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(at.count()) + " us" +
                 (from_index ? " from the index file's making" : ""));
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    testing::RunOptions opt;
    opt.kill_after = at;
    if (from_index) opt.watch_file = "BOOK.tql";
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_TRUE(r.killed || r.status == 0) << r.status;
    bool buckets = false;
    for (const auto& [name, bytes] : box.files()) {
      if (name.starts_with("BOOK.") && name.ends_with("vz")) {
        buckets = true;
        // Whole lines, but for the start of one where the kill stopped a write.
        const std::size_t whole = bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1;
        EXPECT_EQ(testing::bucket_file_problem(bytes.substr(0, whole)), "") << name;
        EXPECT_LT(bytes.size() - whole, 26u) << name;
        if (whole < bytes.size()) ++unfinished;
      }
    }
    const bool index = box.exists("BOOK.tql");
    const Phase phase = !r.killed                        ? Phase::done
                        : index && buckets               ? Phase::sort
                        : index                          ? Phase::done
                        : buckets                        ? Phase::scan
                                                         : Phase::before_spills;
    if (!from_index) kills.push_back({at, phase});  // the scan's aim counts from the start
    ++count[phase];

    for (const auto& [name, bytes] : box.files()) {
      if (name == "BOOK.tql" || (name.starts_with("BOOK.") && name.ends_with("vz"))) box.remove(name);
    }
    const auto again = box.run({"BOOK.TXT"});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(box.read("BOOK.tql"), reference);
    EXPECT_EQ(box.files().size(), 3u);  // every bucket file is gone
  };

  std::uniform_int_distribution<long> anywhere(0, span.count() * 11 / 10);
  for (int i = 0; i < 40; ++i) kill_at(microseconds(anywhere(rng)));
  // Aim more kills at whichever phase the random moments met less than five times. The
  // scan: between the latest kill before it and the earliest one after it. The sort is
  // short beside the scan, shorter than the spread of a loaded machine's start-up (under
  // Wine above all): within its span from the moment the index file appears.
  constexpr int enough = 5;
  for (int extra = 0; extra < 40 && (count[Phase::scan] < enough || count[Phase::sort] < enough); ++extra) {
    if (count[Phase::scan] >= enough) {
      kill_at(microseconds(std::uniform_int_distribution<long>(0, sorting[1].count())(rng)), true);
      continue;
    }
    microseconds lo(0);
    microseconds hi = span * 2;
    for (const Kill& k : kills) {
      if (k.phase == Phase::before_spills) lo = std::max(lo, k.at);
      if (k.phase != Phase::before_spills) hi = std::min(hi, k.at);
    }
    if (lo > hi) std::swap(lo, hi);  // timing noise
    kill_at(microseconds(std::uniform_int_distribution<long>(lo.count(), hi.count())(rng)));
  }
  EXPECT_GT(count[Phase::scan], 0);
  EXPECT_GT(count[Phase::sort], 0);
  RecordProperty("kills_before_spills", count[Phase::before_spills]);
  RecordProperty("kills_in_scan", count[Phase::scan]);
  RecordProperty("kills_in_sort", count[Phase::sort]);
  RecordProperty("kills_that_cut_a_spill", unfinished);
}

TEST(InterruptedE2E, UnfinishedLineLeftInABucketFileNeverReachesTheIndex) {
  // A kill can stop a spill's one write part way (the system copies it a page at a time),
  // leaving the start of a line. The rerun drops a part line, and keeps one that lacks
  // only its line end, whether it spills into that letter (its first spill mends the
  // file) or not (another text of the same base name, or a changed omit file): cut in
  // its page field, the part line would give a page the word never had.
  const std::string earlier = testing::bucket_line("HARBOUR", 1);
  const std::string cut = testing::bucket_line("HELMSMAN", 1234);  // the line being written
  const std::size_t whole = cut.size() - 2;
  struct Rerun {
    const char* what;
    std::string text;
    std::string index;  // without the line being written
  };
  const Rerun reruns[] = {
      {"spills into the letter", "harbour\fharbour\fhelm\n",
       testing::index_line("HARBOUR", 1, ",2") + testing::index_line("HELM", 3)},
      {"spills nothing into it", "anchor\n", testing::index_line("ANCHOR", 1) + testing::index_line("HARBOUR", 1)},
  };
  for (const Rerun& rerun : reruns) {
    for (std::size_t k = 0; k < cut.size(); ++k) {
      SCOPED_TRACE(std::string(rerun.what) + ", " + std::to_string(k) + " bytes of the line left");
      Sandbox box;
      write_omit(box);
      box.write("BOOK.TXT", rerun.text);
      box.write("BOOK.Hvz", earlier + cut.substr(0, k));
      EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
      EXPECT_EQ(box.read("BOOK.tql"), rerun.index + (k >= whole ? testing::index_line("HELMSMAN", 1234) : ""));
      EXPECT_EQ(box.files().size(), 3u);
    }
  }
}

}  // namespace
}  // namespace tq
