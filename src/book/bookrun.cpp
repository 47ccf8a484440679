#include "book/bookrun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "common/crew.h"
#include "book/partfiles.h"
#include "book/sizes.h"
#include "words/textranges.h"
#include "common/failure.h"
#include "index/buckets.h"
#include "platform/files.h"
#include "platform/inputfile.h"
#include "platform/process.h"
#include "words/scanner.h"

namespace tq {

namespace {

using Pools = std::vector<std::unique_ptr<PairPool>>;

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

// Where the text's first byte is.
TextPlace text_start(const BookJob& job) {
  TextPlace start;
  start.pageno = job.settings.pageno;
  return start;
}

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
    read_blocks(whole_source(*job.source, job.source_name), text_start(job), job.settings, queue, job.progress);
    scanner.finish();
  });
}

// About what a pair adds to the index, for the sizes of the shares.
constexpr std::uint64_t pair_line_bytes = 8;

// About how many bytes of the index each group will hold.
std::array<std::uint64_t, word_groups> group_sizes(const Pools& pools) {
  std::array<std::uint64_t, word_groups> size{};
  for (const auto& pool : pools) {
    for (const PartFile& part : pool->parts()) {
      for (std::size_t g = 0; g < word_groups; ++g) size[g] += part.group_at[g + 1] - part.group_at[g];
    }
    for (std::size_t g = 0; g < word_groups; ++g) size[g] += pool->pairs_of(g, g + 1).size() * pair_line_bytes;
  }
  return size;
}

// The groups cut into at most `shares` runs of groups of about one size: where each
// starts, and then word_groups.
std::vector<std::size_t> share_starts(const std::array<std::uint64_t, word_groups>& size, std::size_t shares) {
  std::uint64_t total = 0;
  for (const std::uint64_t n : size) total += n;
  std::vector<std::size_t> starts = {0};
  std::uint64_t so_far = 0;
  for (std::size_t g = 0; g + 1 < word_groups && starts.size() < shares; ++g) {
    so_far += size[g];
    if (so_far * shares >= total * starts.size()) starts.push_back(g + 1);
  }
  starts.push_back(word_groups);
  return starts;
}

// One share's lines: the union of the pairs the pools still hold, written as one more
// stretch, merged with the stretches of the part files. A share that no part file holds
// is merged in memory, as its pairs are there already, and goes from there to the index.
Stretch merge_one_share(std::size_t share, std::size_t from, std::size_t to, std::vector<Stretch> stretches,
                        const BookJob& job, const Pools& pools) {
  std::vector<std::span<const PairKey>> held;
  for (const auto& pool : pools) held.push_back(pool->pairs_of(from, to));
  if (stretches.empty()) {
    LineWriter w;
    write_union(held, w);
    Stretch lines{.end = w.finish().group_at[word_groups], .held = w.take_lines()};
    return lines;
  }
  if (std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.empty(); })) {
    LineWriter w(job.dir->file("pairs-" + std::to_string(share) + ".tql"), job.target);
    write_union(held, w);
    const PartFile lines = w.finish();
    stretches.push_back(Stretch{lines.path, 0, lines.group_at[word_groups], true});
  }
  return merge_share(share, std::move(stretches), *job.dir, job.target);
}

// The part files that no stretch of the index is in: done with, their space given back
// before the index is written.
void remove_unread_parts(const Pools& pools, const std::vector<Stretch>& index) {
  for (const auto& pool : pools) {
    for (const PartFile& part : pool->parts()) {
      const auto read = [&](const Stretch& s) { return s.path == part.path; };
      if (std::none_of(index.begin(), index.end(), read)) (void)delete_file(part.path);
    }
  }
}

// The part files, each opened once for all the merges that read it, and how many shares
// still read it: few descriptors, however many merges run at once. A part that no share
// reads any more is closed and removed by the worker whose merge read it last, beside
// the other merges, and not with the rest one after another before the index is written.
class OpenParts {
 public:
  void open(const Pools& pools, const std::vector<std::size_t>& starts, const std::string& target) {
    starts_ = starts;
    read_by_.resize(starts.size() - 1);
    for (const auto& pool : pools) {
      for (const PartFile& part : pool->parts()) add(part, target);
    }
  }
  // The stretches of a share in the part files.
  std::vector<Stretch> stretches_of(std::size_t share) const {
    std::vector<Stretch> of;
    for (const std::size_t p : read_by_[share]) {
      const Part& part = *parts_[p];
      of.push_back(Stretch{.path = part.file->path,
                           .begin = part.file->group_at[starts_[share]],
                           .end = part.file->group_at[starts_[share + 1]],
                           .file = part.in.get()});
    }
    return of;
  }
  // After the merge of a share into `merged`, which may be a stretch of a part itself.
  void done_with(std::size_t share, const Stretch& merged) {
    for (const std::size_t p : read_by_[share]) {
      Part& part = *parts_[p];
      if (part.file->path == merged.path || --part.readers > 0) continue;
      part.in.reset();
      (void)delete_file(part.file->path);
    }
  }

 private:
  struct Part {
    const PartFile* file;
    std::unique_ptr<InputFile> in;
    std::atomic<std::size_t> readers{0};
  };
  void add(const PartFile& file, const std::string& target) {
    auto part = std::make_unique<Part>();
    part->file = &file;
    for (std::size_t k = 0; k + 1 < starts_.size(); ++k) {
      if (file.group_at[starts_[k]] == file.group_at[starts_[k + 1]]) continue;
      read_by_[k].push_back(parts_.size());
      ++part->readers;
    }
    part->in = std::make_unique<InputFile>();
    if (!part->in->open(file.path)) throw Failure("cannot write " + target + ": " + part->in->reason(), 1);
    parts_.push_back(std::move(part));
  }
  std::vector<std::size_t> starts_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::vector<std::vector<std::size_t>> read_by_;  // each share's parts
};

// The shares a worker's merges make: two for each that merges, so that the biggest
// need not be left last alone; one for a worker alone.
std::size_t shares_for(std::size_t workers) {
  return workers == 1 ? 1 : 2 * std::min<std::size_t>(workers, max_merging_jobs);
}

// The shares merged by the workers, the biggest first.
class ShareMerges {
 public:
  ShareMerges(const BookJob& job, const Pools& pools, unsigned workers, FirstFailure& failure)
      : job_(job), pools_(pools), workers_(workers), failure_(failure) {}

  // Once every pool is settled: the shares and the order of their merges.
  void plan() {
    const std::array<std::uint64_t, word_groups> size = group_sizes(pools_);
    starts_ = share_starts(size, shares_for(workers_));
    const std::size_t shares = starts_.size() - 1;
    std::vector<std::uint64_t> bytes(shares);
    for (std::size_t k = 0; k < shares; ++k) {
      for (std::size_t g = starts_[k]; g < starts_[k + 1]; ++g) bytes[k] += size[g];
      order_.push_back(k);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
    merged_.resize(shares);
    parts_.open(pools_, starts_, job_.target);
    planned_ = true;
  }
  // Each merger takes the next share not yet taken.
  void merge() {
    for (std::size_t k; planned_ && !failure_.failed() && (k = next_++) < order_.size();) {
      const std::size_t share = order_[k];
      failure_.guard([&] {
        merged_[share] =
            merge_one_share(share, starts_[share], starts_[share + 1], parts_.stretches_of(share), job_, pools_);
        parts_.done_with(share, merged_[share]);
      });
    }
  }
  // After the merges: the shares that have lines, in order.
  std::vector<Stretch> index() {
    failure_.rethrow();
    std::vector<Stretch> index;
    for (Stretch& s : merged_) {
      if (s.end > s.begin) index.push_back(std::move(s));
    }
    remove_unread_parts(pools_, index);
    return index;
  }

 private:
  const BookJob& job_;
  const Pools& pools_;
  unsigned workers_;
  FirstFailure& failure_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> order_;
  std::vector<Stretch> merged_;
  OpenParts parts_;
  std::atomic<std::size_t> next_{0};
  bool planned_ = false;
};

// Where the workers meet between the scan and the merge: the last to come does what
// must be done once, then all go on. One that was never started is counted in by
// `pass`, which does not wait.
class Meeting {
 public:
  explicit Meeting(std::size_t expected) : expected_(expected) {}
  template <typename Last>
  void arrive(Last&& last) {
    std::unique_lock<std::mutex> hold(lock_);
    if (++come_ == expected_) {
      last();
      all_.notify_all();
      return;
    }
    all_.wait(hold, [this] { return come_ == expected_; });
  }
  template <typename Last>
  void pass(Last&& last) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (++come_ == expected_) {
      last();
      all_.notify_all();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable all_;
  std::size_t expected_;
  std::size_t come_ = 0;
};

unsigned workers_for(const BookJob& job) { return range_workers(job.source->size(), job.jobs); }

// Blocks of block_bytes, or for a long text of known length as long as gives each worker
// about blocks_a_worker of them, up to largest_block_bytes.
std::size_t block_size_for(const BookJob& job, unsigned workers) {
  const std::optional<std::uint64_t> size = job.source->size();
  if (!size) return block_bytes;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*size / (std::uint64_t{workers} * blocks_a_worker),
                                                            block_bytes, largest_block_bytes));
}

// A text of one worker's share is scanned by the reader itself, a block as it is read.
bool fits_one_share(const BookJob& job) { return job.source->size() && *job.source->size() <= text_per_worker; }

// The workers each scan with scan(i), meet once all of them and the calling thread's
// feed(started workers) are done, and merge the shares, as many of them at once as may.
// stop() lets every thread that waits for the others go on, once any has failed.
template <typename Scan, typename Feed, typename Stop>
void scan_and_merge(unsigned workers, ShareMerges& merges, FirstFailure& failure, Scan scan, Feed feed, Stop stop) {
  Meeting meeting(std::size_t{workers} + 1);
  const auto plan = [&] {
    if (!failure.failed()) failure.guard([&] { merges.plan(); });
  };
  Crew crew;
  unsigned started = 0;
  failure.guard([&] {
    for (; started < workers; ++started) {
      crew.start([&, i = started] {
        failure.guard([&] { scan(i); });
        if (failure.failed()) stop();
        meeting.arrive(plan);
        if (i < max_merging_jobs) merges.merge();
      });
    }
  });
  if (!failure.failed()) failure.guard([&] { feed(started); });
  if (failure.failed()) stop();
  for (unsigned never = started; never < workers; ++never) meeting.pass(plan);
  meeting.pass(plan);
}

// A text of unknown length: the calling thread reads it into blocks for the workers.
void index_from_reader(const BookJob& job, unsigned workers, const Pools& pools, ShareMerges& merges,
                       FirstFailure& failure) {
  BlockQueue queue(std::size_t{workers} * blocks_per_worker, block_size_for(job, workers));
  scan_and_merge(
      workers, merges, failure, [&](unsigned i) { scan_blocks(job, queue, *pools[i], failure); },
      [&](unsigned) {
        read_blocks(whole_source(*job.source, job.source_name), text_start(job), job.settings, queue, job.progress);
      },
      [&] { queue.stop(); });
}

// A stretch of an ordinary file that one worker reads into a pool of its own: a worker's
// range, or the rest of one that a worker done with its own took over.
struct TextPiece {
  std::uint64_t begin = 0;
  RangeReading reading;
  std::optional<TextPlace> start;  // its first byte's page and line, once it is being read
  bool taken = false;              // a worker is about to take its rest over
};

// The most pieces: as many again as the workers, while their parts are few enough for
// the shares to be merged in one round.
std::size_t most_pieces(unsigned workers) { return 2 * workers <= merge_fan_in ? 2 * workers : workers; }

// What the workers of an ordinary file's ranges share with the calling thread.
struct Ranges {
  Ranges(const BookJob& job, unsigned workers)
      : length(*job.source->size()), block(block_size_for(job, workers)), counts(workers),
        most(most_pieces(workers)), read(most), cut_words(most) {
    for (unsigned i = 0; i < workers; ++i) queues.push_back(std::make_unique<BlockQueue>(1, block));
    pieces.reserve(most);
    pieces.resize(workers);
  }
  void stop() {
    counts.stop();
    for (auto& q : queues) q->stop();
  }
  // Where the text is read up to: the pages counted, the bytes the workers have read.
  TextPlace shown(TextPlace counted) const {
    counted.bytes = 0;
    for (const auto& r : read) counted.bytes += r.load();
    return counted;
  }
  void scanned_one() {
    {
      const std::lock_guard<std::mutex> hold(lock);
      ++scanned;
    }
    all_scanned.notify_all();
  }

  std::uint64_t length;
  std::size_t block;
  RangeCounts counts;
  std::size_t most;                                 // pieces
  std::vector<std::unique_ptr<BlockQueue>> queues;  // each worker's one buffer
  std::vector<std::atomic<std::uint64_t>> read;     // each piece's bytes read so far
  std::vector<std::uint64_t> cut_words;             // by each piece's bytes that are not UTF-8
  std::mutex claims;                                // over the pieces and the pools taken
  std::vector<TextPiece> pieces;                    // the workers' ranges first; never more than most
  std::vector<std::unique_ptr<PairPool>> taken_pools;  // of the pieces after the ranges
  std::mutex lock;
  std::condition_variable all_scanned;
  unsigned scanned = 0;  // workers done with their pieces
};

// Where the range of worker i is and what its page bytes do, read through the buffer its
// blocks are read into after; nothing once the run has stopped.
RangeCount count_own_range(const BookJob& job, const Ranges& r, unsigned i) {
  const std::size_t ranges = r.counts.size();
  const std::uint64_t begin = i == 0 ? 0 : range_start(*job.source, job.source_name, nominal_start(r.length, ranges, i));
  const std::optional<std::uint64_t> next =
      i + 1 < ranges ? std::optional(nominal_start(r.length, ranges, i + 1)) : std::nullopt;
  BlockQueue& queue = *r.queues[i];
  char* const buffer = queue.free_buffer();
  if (!buffer) return RangeCount{};
  const RangeCount count =
      count_range(*job.source, job.source_name, job.settings, begin, next, std::span<char>(buffer, queue.block_size()));
  queue.give_back(buffer);
  return count;
}

// Where the whole text ends: carried over the ranges up to the one that ends it.
TextPlace text_end(const BookJob& job, const std::vector<RangeCount>& counts) {
  TextPlace end = text_start(job);
  for (const RangeCount& c : counts) {
    carry_over(end, c, job.settings);
    if (c.stops) break;
  }
  return end;
}

// Where the text after the ranges counted starts; none when one of them ends the text.
std::optional<TextPlace> place_after(const BookJob& job, const std::vector<RangeCount>& counts) {
  if (std::any_of(counts.begin(), counts.end(), [](const RangeCount& c) { return c.stops; })) return std::nullopt;
  return text_end(job, counts);
}

// Piece p scanned as it is read, from its start, by worker i into pool.
void scan_piece(const BookJob& job, Ranges& r, std::size_t p, unsigned i, PairPool& pool, const FirstFailure& failure) {
  BlockScanner scanner(job, pool);
  BlockQueue& queue = *r.queues[i];
  queue.serve_in_turn([&](const Block& block) { scanner.scan(block); });
  TextPlace start;
  {
    const std::lock_guard<std::mutex> hold(r.claims);
    start = *r.pieces[p].start;
  }
  const ReadBytes bytes = shared_range_bytes(*job.source, job.source_name, r.pieces[p].reading, r.claims);
  read_blocks(bytes, start, job.settings, queue, [&](const TextPlace& at, bool read_all) {
    r.read[p] = at.bytes;
    if (read_all) r.cut_words[p] = at.latin.cut_words;
  });
  if (!failure.failed()) scanner.finish();
}

std::uint64_t left(const TextPiece& p) { return p.reading.end - p.reading.claimed; }

// The piece with the most left to read, when that is worth another worker's taking half
// of it over, and there may be one more piece: its place, marked taken.
std::optional<std::size_t> piece_to_take(Ranges& r) {
  const std::lock_guard<std::mutex> hold(r.claims);
  if (r.pieces.size() == r.most) return std::nullopt;
  std::optional<std::size_t> most;
  for (std::size_t p = 0; p < r.pieces.size(); ++p) {
    const TextPiece& piece = r.pieces[p];
    if (piece.start && !piece.taken && (!most || left(piece) > left(r.pieces[*most]))) most = p;
  }
  if (!most || left(r.pieces[*most]) < 4 * std::uint64_t{r.block}) return std::nullopt;
  r.pieces[*most].taken = true;
  return most;
}

// Once worker i is done with its own: the back half of what piece p has left, from the
// first place there that a range may start at, as a new piece with a pool of its own;
// none when the piece's reading has got there meanwhile. Its page and line come from a
// count of the piece up to there.
std::optional<std::size_t> take_rest(const BookJob& job, Ranges& r, std::size_t p, unsigned i) {
  TextPiece from;
  {
    const std::lock_guard<std::mutex> hold(r.claims);
    from = r.pieces[p];
  }
  BlockQueue& queue = *r.queues[i];
  char* const buffer = queue.free_buffer();
  if (!buffer) return std::nullopt;
  const std::uint64_t nominal = from.reading.claimed + left(from) / 2;
  const RangeCount count = count_range(*job.source, job.source_name, job.settings, from.begin, nominal,
                                       std::span<char>(buffer, queue.block_size()));
  queue.give_back(buffer);
  const std::lock_guard<std::mutex> hold(r.claims);
  TextPiece& piece = r.pieces[p];
  piece.taken = false;
  if (r.pieces.size() == r.most || count.stops || count.end <= piece.reading.claimed ||
      count.end >= piece.reading.end) {
    return std::nullopt;
  }
  TextPlace start = *piece.start;
  carry_over(start, count, job.settings);
  start.bytes = 0;
  r.pieces.push_back(TextPiece{count.end, RangeReading{count.end, piece.reading.end}, start, false});
  piece.reading.end = count.end;
  r.taken_pools.push_back(std::make_unique<PairPool>(*job.dir, static_cast<unsigned>(r.pieces.size() - 1),
                                                     job.target, merge_fan_in / r.most));
  return r.pieces.size() - 1;
}

// A worker's range: counted, then once the ranges before it are counted too, each block
// scanned as it is read; then the rest of the pieces that have the most left, while it is
// worth it.
void scan_range(const BookJob& job, Ranges& r, unsigned i, PairPool& pool, const FirstFailure& failure) {
  const RangeCount count = count_own_range(job, r, i);
  r.counts.tell(i, count);
  const std::optional<std::vector<RangeCount>> before = r.counts.before(i);
  if (!before) return;
  std::optional<TextPlace> place = place_after(job, *before);
  if (!place) return pool.settle();
  place->bytes = 0;
  {
    const std::lock_guard<std::mutex> hold(r.claims);
    r.pieces[i] = TextPiece{count.begin, RangeReading{count.begin, count.end}, place, false};
  }
  scan_piece(job, r, i, i, pool, failure);
  while (!failure.failed()) {
    const std::optional<std::size_t> from = piece_to_take(r);
    const std::optional<std::size_t> p = from ? take_rest(job, r, *from, i) : std::nullopt;
    if (!p) return;
    PairPool* taken = nullptr;
    {
      const std::lock_guard<std::mutex> hold(r.claims);
      taken = r.taken_pools[*p - r.counts.size()].get();
    }
    scan_piece(job, r, *p, i, *taken, failure);
  }
}

// Once every piece is scanned: all their pools in the order of the text, so that each
// word's pages in them follow one another.
void pools_in_text_order(Ranges& r, Pools& pools) {
  std::vector<std::pair<std::uint64_t, std::unique_ptr<PairPool>>> placed;
  for (std::size_t p = 0; p < r.pieces.size(); ++p) {
    std::unique_ptr<PairPool>& pool = p < pools.size() ? pools[p] : r.taken_pools[p - pools.size()];
    placed.emplace_back(r.pieces[p].begin, std::move(pool));
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  pools.clear();
  for (auto& [at, pool] : placed) pools.push_back(std::move(pool));
}

// The calling thread: once every range is counted, where the text ends; then how far
// the workers have read until they are done, and where the text ended.
void show_ranges(const BookJob& job, Ranges& r, unsigned workers, Pools& pools, const FirstFailure& failure) {
  const std::optional<std::vector<RangeCount>> counts = r.counts.before(workers);
  if (!counts) return;
  TextPlace end = text_end(job, *counts);
  const auto show = [&] { job.progress(r.shown(end), false); };
  show();
  std::unique_lock<std::mutex> hold(r.lock);
  while (!r.all_scanned.wait_for(hold, std::chrono::milliseconds(100), [&] { return r.scanned == workers; })) {
    hold.unlock();
    show();
    hold.lock();
  }
  if (failure.failed()) return;
  pools_in_text_order(r, pools);
  for (const std::uint64_t cut : r.cut_words) end.latin.cut_words += cut;
  job.progress(end, true);
}

// An ordinary file: each worker reads and scans a range of its own, then the rest of
// those that have the most left.
void index_in_ranges(const BookJob& job, unsigned workers, Pools& pools, ShareMerges& merges,
                     FirstFailure& failure) {
  Ranges r(job, workers);
  scan_and_merge(
      workers, merges, failure,
      [&](unsigned i) {
        failure.guard([&] { scan_range(job, r, i, *pools[i], failure); });
        r.scanned_one();
      },
      [&](unsigned started) { show_ranges(job, r, started, pools, failure); }, [&] { r.stop(); });
}

// Ranges count pages by lines only of a length an index run takes.
bool in_ranges(const BookJob& job) {
  return job.source->size() && (!job.settings.lines_flag || job.settings.linesperpage >= 1);
}

}  // namespace

std::vector<Stretch> index_book(const BookJob& job) {
  FirstFailure failure;
  const unsigned workers = threads_available() ? workers_for(job) : 1;
  const bool one_reader = !threads_available() || fits_one_share(job);
  const bool ranges = !one_reader && in_ranges(job);
  Pools pools;
  // The parts of all the pools few enough to be merged in one round.
  const std::size_t pools_at_most = ranges ? most_pieces(workers) : workers;
  for (unsigned i = 0; i < workers; ++i) {
    pools.push_back(std::make_unique<PairPool>(*job.dir, i, job.target, merge_fan_in / pools_at_most));
  }
  ShareMerges merges(job, pools, workers, failure);
  if (one_reader) {
    BlockQueue queue(blocks_per_worker, block_size_for(job, workers));
    scan_in_turn(job, queue, *pools[0], failure);
    failure.rethrow();
    merges.plan();
    merges.merge();
  } else if (ranges) {
    index_in_ranges(job, workers, pools, merges, failure);
  } else {
    index_from_reader(job, workers, pools, merges, failure);
  }
  return merges.index();
}

}  // namespace tq
