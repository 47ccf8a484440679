#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

#include "common/crew.h"
#include "platform/process.h"
#include "words/wordreader.h"

namespace tq {

namespace {

const std::function<bool()> to_the_end = [] { return true; };

// What a part tells of its lead-in: whether it has words of its own after it, and how
// many words it is.
struct LeadIn {
  bool own = false;
  std::uint64_t words = 0;
};

// The parts' lead-ins, told by each range's thread and awaited by the one before it.
class LeadIns {
 public:
  explicit LeadIns(std::size_t parts) : told_(parts) {}
  void tell(std::size_t part, LeadIn lead_in) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      told_[part] = lead_in;
    }
    changed_.notify_all();
  }
  // Once stopped, none waits.
  void stop() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // The part's lead-in once told; none once stopped.
  std::optional<LeadIn> await(std::size_t part) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return stopped_ || told_[part].has_value(); });
    return stopped_ ? std::nullopt : told_[part];
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::optional<LeadIn>> told_;
  bool stopped_ = false;
};

// What the ranges' threads share.
struct RangesRun {
  RangesRun(SourceFile& text, std::string text_name, const RunSettings& settings, std::span<WordPart* const> readers)
      : source(text), name(std::move(text_name)), s(settings), parts(readers), length(*text.size()),
        counts(readers.size()), lead_ins(readers.size()), readings(readers.size()) {}
  void stop() {
    counts.stop();
    lead_ins.stop();
  }
  SourceFile& source;
  const std::string name;
  const RunSettings& s;
  std::span<WordPart* const> parts;
  const std::uint64_t length;
  RangeCounts counts;
  LeadIns lead_ins;
  std::vector<LatinReading> readings;  // of each range's own bytes
};

// Where a range's reader sends each word: to its part's lead-in until it settles, then
// to the part as its own, and past the range to it as well, for the next lead-ins.
struct Taker {
  enum class Mode { lead_in, own, next_lead_in };
  void operator()(const TextWord& w) {
    if (mode == Mode::own) return part.take(w);
    if (mode == Mode::lead_in && part.lead_in(w, ++lead_words)) {
      mode = Mode::own;
      settled(lead_words);
    } else if (mode == Mode::next_lead_in && left > 0) {
      --left;
      part.take(w);
    }
  }
  WordPart& part;
  Mode mode;
  std::function<void(std::uint64_t)> settled;  // told the lead-in's length
  std::uint64_t lead_words = 0;
  std::uint64_t left = 0;  // of the next lead-in, still to take
};

// Past its own range, the reader of range i reads the ranges after it until it has
// taken the lead-in of the next part that has words of its own, or the text ends.
void take_next_lead_ins(RangesRun& run, std::size_t i, WordReader& reader, Taker& taker) {
  const std::optional<std::vector<RangeCount>> counts = run.counts.before(run.parts.size());
  if (!counts) return;
  LatinReading counted_by_its_own;
  taker.mode = Taker::Mode::next_lead_in;
  for (std::size_t j = i + 1; j < run.parts.size(); ++j) {
    const std::optional<LeadIn> lead_in = run.lead_ins.await(j);
    if (!lead_in) return;
    taker.left = lead_in->own ? lead_in->words : std::numeric_limits<std::uint64_t>::max();
    const RangeCount& c = (*counts)[j];
    feed(reader, range_bytes(run.source, run.name, c.begin, c.end), lead_in_chunk, counted_by_its_own,
         [&taker] { return taker.left > 0; });
    if (taker.left == 0) return;
    if (c.stops || j + 1 == run.parts.size()) return reader.end();
  }
}

// Where range i starts, and its count, told to the others.
RangeCount count_own_range(RangesRun& run, std::size_t i) {
  const std::size_t n = run.parts.size();
  const std::uint64_t begin = i == 0 ? 0 : range_start(run.source, run.name, nominal_start(run.length, n, i));
  const std::optional<std::uint64_t> next = i + 1 < n ? std::optional(nominal_start(run.length, n, i + 1)) : std::nullopt;
  std::vector<char> buffer(range_chunk);
  const RangeCount count = count_range(run.source, run.name, run.s, begin, next, buffer);
  run.counts.tell(i, count);
  return count;
}

// Range i read by its part: its lead-in, its own words, then the next lead-ins.
void read_range(RangesRun& run, std::size_t i) {
  const RangeCount count = count_own_range(run, i);
  const std::optional<std::vector<RangeCount>> before = run.counts.before(i);
  if (!before) return;
  TextPlace place;
  place.pageno = run.s.pageno;
  for (const RangeCount& c : *before) {
    if (c.stops) return run.lead_ins.tell(i, LeadIn{});
    carry_over(place, c, run.s);
  }
  Taker taker{*run.parts[i], i == 0 ? Taker::Mode::own : Taker::Mode::lead_in,
              [&run, i](std::uint64_t words) { run.lead_ins.tell(i, LeadIn{true, words}); }};
  const std::function<void(const TextWord&)> each = [&taker](const TextWord& w) { taker(w); };
  WordReader reader(run.s, each, place.pageno, place.lineno);
  feed(reader, range_bytes(run.source, run.name, count.begin, count.end), range_chunk, run.readings[i], to_the_end);
  const bool text_ends = count.stops || i + 1 == run.parts.size();
  if (text_ends) reader.end();
  if (taker.mode == Taker::Mode::lead_in) return run.lead_ins.tell(i, LeadIn{});
  if (!text_ends) take_next_lead_ins(run, i, reader, taker);
}

}  // namespace

void read_ranges_words(SourceFile& source, const std::string& name, const RunSettings& s,
                       std::span<WordPart* const> parts, LatinReading& reading) {
  grow_heaps_in_large_steps();
  RangesRun run(source, name, s, parts);
  FirstFailure failure;
  const auto read_guarded = [&run, &failure](std::size_t i) {
    failure.guard([&] {
      try {
        read_range(run, i);
      } catch (...) {
        run.stop();
        throw;
      }
    });
  };
  {
    Crew crew;
    try {
      for (std::size_t i = 1; i < parts.size(); ++i) crew.start([&read_guarded, i] { read_guarded(i); });
    } catch (...) {
      run.stop();
      throw;
    }
    read_guarded(0);
  }
  failure.rethrow();
  for (const LatinReading& r : run.readings) reading.cut_words += r.cut_words;
}

void join_parts(std::size_t parts, const std::function<void(std::size_t earlier, std::size_t later)>& join) {
  for (std::size_t step = 1; step < parts; step *= 2) {
    const std::size_t pairs = (parts - step + 2 * step - 1) / (2 * step);
    run_at_once(pairs, joining_threads, [&](std::size_t k) { join(2 * step * k, 2 * step * k + step); });
  }
}

}  // namespace tq
