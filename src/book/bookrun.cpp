#include "book/bookrun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "book/partfiles.h"
#include "book/sizes.h"
#include "common/failure.h"
#include "index/buckets.h"
#include "platform/files.h"
#include "platform/process.h"
#include "words/scanner.h"

namespace tq {

namespace {

// The first failure of any thread: the one the run ends with, the others' stop.
class FirstFailure {
 public:
  template <typename Step>
  void guard(Step&& step) noexcept {
    try {
      step();
    } catch (...) {
      keep(current_failure());
    }
  }
  bool failed() const { return failed_.load(); }
  void rethrow() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (first_) throw *first_;
  }

 private:
  void keep(const Failure& f) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!first_) first_ = f;
    failed_ = true;
  }
  std::mutex lock_;
  std::optional<Failure> first_;
  std::atomic<bool> failed_{false};
};

// Threads that are joined however the scope is left.
class Crew {
 public:
  ~Crew() { join(); }
  // A thread the system will not make ends the run, as any failure does.
  template <typename Work>
  void start(Work&& work) {
    try {
      threads_.emplace_back(std::forward<Work>(work));
    } catch (const std::system_error& e) {
      throw Failure(std::string("cannot start a thread: ") + e.what(), 1);
    }
  }
  void join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

// A worker's scan of blocks, each from its own page and line, into its own buckets,
// whose spills go to its pool.
class BlockScanner {
 public:
  BlockScanner(const BookJob& job, PairPool& pool)
      : buckets_(std::make_unique<Buckets>()), s_(job.settings), omit_(*job.omit), pool_(pool) {
    cleararrays(*buckets_);
    buckets_->sink = &pool;
    s_.page_messages = false;
  }
  void scan(const Block& block) {
    s_.pageno = block.pageno;
    ScanState st = start_scan(s_, block.lineno);
    scan_piece(std::string_view(block.bytes, block.size), st, s_, omit_, *buckets_);
  }
  // The rest of the buckets into the pool.
  void finish() {
    flush_buckets(*buckets_, s_);
    pool_.settle();
  }

 private:
  std::unique_ptr<Buckets> buckets_;
  RunSettings s_;
  const OmitList& omit_;
  PairPool& pool_;
};

// Blocks until there are none, then the rest of the buckets into the pool.
void scan_blocks(const BookJob& job, BlockQueue& queue, PairPool& pool, const FirstFailure& failure) {
  BlockScanner scanner(job, pool);
  while (const std::optional<Block> block = queue.pop()) {
    scanner.scan(*block);
    queue.give_back(block->bytes);
  }
  if (failure.failed()) return;
  scanner.finish();
}

// Where the system makes no threads, the reader scans each block itself once it has cut it.
void scan_in_turn(const BookJob& job, BlockQueue& queue, PairPool& pool, FirstFailure& failure) {
  failure.guard([&] {
    BlockScanner scanner(job, pool);
    queue.serve_in_turn([&](const Block& block) { scanner.scan(block); });
    read_blocks(*job.source, job.source_name, job.settings, queue, job.progress);
    scanner.finish();
  });
}

// Each letter's stretches in the part files.
std::array<std::vector<Stretch>, letters> letter_stretches(const std::vector<std::unique_ptr<PairPool>>& pools) {
  std::array<std::vector<Stretch>, letters> of{};
  for (const auto& pool : pools) {
    for (const PartFile& part : pool->parts()) {
      for (std::size_t l = 0; l < letters; ++l) {
        if (part.letter_at[l] < part.letter_at[l + 1]) of[l].push_back({part.path, part.letter_at[l], part.letter_at[l + 1]});
      }
    }
  }
  return of;
}

// About what a pair adds to the index, for the order of the letters' merges.
constexpr std::uint64_t pair_line_bytes = 8;

std::uint64_t bytes_of(const std::vector<Stretch>& stretches) {
  std::uint64_t n = 0;
  for (const Stretch& s : stretches) n += s.end - s.begin;
  return n;
}

// One letter's lines: the union of the pairs the pools still hold, written as one more
// stretch, merged with the stretches of the part files written before. A letter that
// no part file holds is merged in memory, as its pairs are there already, and goes
// from there to the index.
Stretch merge_one_letter(int alpha, std::vector<Stretch> stretches, const BookJob& job,
                         const std::vector<std::unique_ptr<PairPool>>& pools) {
  std::vector<std::span<const PairKey>> held;
  for (const auto& pool : pools) held.push_back(pool->letter_pairs(alpha));
  if (stretches.empty()) {
    LineWriter w;
    write_union(held, w);
    Stretch lines{.end = w.finish().letter_at[letters], .held = w.take_lines()};
    return lines;
  }
  if (std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.empty(); })) {
    LineWriter w(job.dir->file(std::string("pairs-") + static_cast<char>('A' + alpha) + ".tql"), job.target);
    write_union(held, w);
    const PartFile lines = w.finish();
    stretches.push_back(Stretch{lines.path, 0, lines.letter_at[letters], true});
  }
  return merge_letter(alpha, std::move(stretches), *job.dir, job.target);
}

// The part files that no stretch of the index is in: done with, their space given back
// before the index is written.
void remove_unread_parts(const std::vector<std::unique_ptr<PairPool>>& pools, const std::vector<Stretch>& index) {
  for (const auto& pool : pools) {
    for (const PartFile& part : pool->parts()) {
      const auto read = [&](const Stretch& s) { return s.path == part.path; };
      if (std::none_of(index.begin(), index.end(), read)) (void)delete_file(part.path);
    }
  }
}

// The letters merged by the workers, the biggest first, so that none is left last alone.
std::vector<Stretch> merge_letters(const BookJob& job, const std::vector<std::unique_ptr<PairPool>>& pools,
                                   FirstFailure& failure) {
  const auto of = letter_stretches(pools);
  std::array<int, letters> order{};
  for (int l = 0; l < letters; ++l) order[static_cast<std::size_t>(l)] = l;
  std::array<std::uint64_t, letters> size{};
  for (std::size_t l = 0; l < letters; ++l) {
    size[l] = bytes_of(of[l]);
    for (const auto& pool : pools) size[l] += pool->letter_pairs(static_cast<int>(l)).size() * pair_line_bytes;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)]; });
  std::array<Stretch, letters> merged{};
  std::atomic<std::size_t> next{0};
  // Each merger takes the next letter not yet taken.
  const auto merger = [&] {
    for (std::size_t k; !failure.failed() && (k = next++) < letters;) {
      const auto l = static_cast<std::size_t>(order[k]);
      failure.guard([&] { merged[l] = merge_one_letter(static_cast<int>(l), of[l], job, pools); });
    }
  };
  const auto mergers = std::min<unsigned>({static_cast<unsigned>(pools.size()), max_merging_jobs, letters});
  if (mergers == 1 || !threads_available()) {
    merger();
  } else {
    Crew crew;
    failure.guard([&] {
      for (unsigned i = 0; i < mergers; ++i) crew.start(merger);
    });
  }
  failure.rethrow();
  std::vector<Stretch> index;
  for (const Stretch& s : merged) {
    if (s.end > s.begin) index.push_back(s);
  }
  remove_unread_parts(pools, index);
  return index;
}

// As many workers as the text has pieces of text_per_worker, at most jobs; all of them
// for a text whose length is not known.
unsigned workers_for(const BookJob& job) {
  const std::optional<std::uint64_t> size = job.source->size();
  if (!size) return job.jobs;
  return static_cast<unsigned>(std::clamp<std::uint64_t>((*size + text_per_worker - 1) / text_per_worker, 1, job.jobs));
}

// A text of one worker's share is scanned by the reader itself, a block as it is read.
bool fits_one_share(const BookJob& job) { return job.source->size() && *job.source->size() <= text_per_worker; }

}  // namespace

std::vector<Stretch> index_book(const BookJob& job) {
  FirstFailure failure;
  const unsigned workers = threads_available() ? workers_for(job) : 1;
  BlockQueue queue(std::size_t{workers} * blocks_per_worker);
  std::vector<std::unique_ptr<PairPool>> pools;
  for (unsigned i = 0; i < workers; ++i) pools.push_back(std::make_unique<PairPool>(*job.dir, i, job.target));
  if (!threads_available() || fits_one_share(job)) {
    scan_in_turn(job, queue, *pools[0], failure);
  } else {
    Crew crew;
    failure.guard([&] {
      for (unsigned i = 0; i < workers; ++i) {
        crew.start([&, i] {
          failure.guard([&] { scan_blocks(job, queue, *pools[i], failure); });
          if (failure.failed()) queue.stop();
        });
      }
    });
    if (!failure.failed()) {
      failure.guard([&] { read_blocks(*job.source, job.source_name, job.settings, queue, job.progress); });
    }
    // The workers wait for blocks that will not come: they stop, and are joined.
    if (failure.failed()) queue.stop();
  }
  failure.rethrow();
  return merge_letters(job, pools, failure);
}

}  // namespace tq
