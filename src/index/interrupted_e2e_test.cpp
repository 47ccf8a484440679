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
#include <utility>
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

// Runs of the text killed as the options say, each followed by the recovery.
class KilledRuns {
 public:
  explicit KilledRuns(std::string text) : text_(std::move(text)) {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text_);
    const auto start = std::chrono::steady_clock::now();
    const auto r = box.run({"BOOK.TXT"});
    span_ = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(r.status, 0) << r.out;
    reference_ = box.read("BOOK.tql");
  }

  // How long an uninterrupted run took: only to spread the random moments over.
  microseconds span() const { return span_; }
  int unfinished() const { return unfinished_; }

  // The phase the run was in when it was killed, after checking what it left and that
  // the rerun gives the uninterrupted run's index.
  Phase run(testing::RunOptions opt, const std::string& what) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed " + what);
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text_);
    for (std::string& w : opt.wrapper) {
      if (w.starts_with("./")) w = box.path(w.substr(2));  // a traced path, in this sandbox
    }
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_TRUE(r.killed || r.status == 0) << r.status << r.out;
    const Phase phase = phase_left(box, r.killed);
    for (const auto& [name, bytes] : box.files()) {
      if (name == "BOOK.tql" || is_bucket(name)) box.remove(name);
    }
    const auto again = box.run({"BOOK.TXT"});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(box.read("BOOK.tql"), reference_);
    EXPECT_EQ(box.files().size(), 3u);  // every bucket file is gone
    return phase;
  }

 private:
  static bool is_bucket(const std::string& name) { return name.starts_with("BOOK.") && name.ends_with("vz"); }

  // Bucket files hold whole lines, but for the start of one where the kill stopped a write.
  Phase phase_left(const Sandbox& box, bool killed) {
    bool buckets = false;
    for (const auto& [name, bytes] : box.files()) {
      if (!is_bucket(name)) continue;
      buckets = true;
      const std::size_t whole = bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1;
      EXPECT_EQ(testing::bucket_file_problem(bytes.substr(0, whole)), "") << name;
      EXPECT_LT(bytes.size() - whole, 26u) << name;
      if (whole < bytes.size()) ++unfinished_;
    }
    const bool index = box.exists("BOOK.tql");
    if (!killed) return Phase::done;
    if (index) return buckets ? Phase::sort : Phase::done;
    return buckets ? Phase::scan : Phase::before_spills;
  }

  std::string text_;
  std::string reference_;
  microseconds span_{0};
  int unfinished_ = 0;
};

TEST(InterruptedE2E, KilledAtAnyMomentTheRerunGivesTheSameIndex) {
  std::mt19937 rng(seed);
  KilledRuns runs(make_text(rng));
  std::map<Phase, int> count;
  // Moments spread over the run: what they meet depends on the machine's load.
  std::uniform_int_distribution<long> anywhere(0, runs.span().count() * 11 / 10);
  for (int i = 0; i < 30; ++i) {
    testing::RunOptions opt;
    opt.kill_after = microseconds(anywhere(rng));
    ++count[runs.run(opt, "after " + std::to_string(opt.kill_after->count()) + " us")];
  }
  RecordProperty("kills_before_spills", count[Phase::before_spills]);
  RecordProperty("kills_in_scan", count[Phase::scan]);
  RecordProperty("kills_in_sort", count[Phase::sort]);
  RecordProperty("kills_that_cut_a_spill", runs.unfinished());
}

// Each phase met for certain, whatever the load: the kill comes with a call that only
// that phase makes. A spill writes a letter's bucket file; the sort writes the index
// and deletes each letter's bucket file once its lines are in.
TEST(InterruptedE2E, KilledInEachPhaseTheRerunGivesTheSameIndex) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "Wine makes its calls out of the tracer's reach";
  if (testing::find_program("strace").empty()) GTEST_SKIP() << "strace is not installed";
  std::mt19937 rng(seed);
  KilledRuns runs(make_text(rng));
  struct Aim {
    std::string call, file;
    int n;
    Phase phase;
  };
  const Aim aims[] = {
      {"write", "./BOOK.Avz", 1, Phase::scan}, {"write", "./BOOK.Mvz", 2, Phase::scan},
      {"write", "./BOOK.Zvz", 3, Phase::scan}, {"write", "./BOOK.tql", 1, Phase::sort},
      {"write", "./BOOK.tql", 9, Phase::sort}, {"unlink", "BOOK.Avz", 1, Phase::sort},
      {"unlink", "BOOK.Qvz", 1, Phase::sort}, {"unlink", "BOOK.Yvz", 1, Phase::sort},
  };
  for (const Aim& a : aims) {
    testing::RunOptions opt;
    opt.wrapper = testing::killed_at_call(a.call, a.file, a.n);
    const std::string what = "at " + a.call + " " + std::to_string(a.n) + " of " + a.file;
    EXPECT_EQ(runs.run(opt, what), a.phase) << what;
  }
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
