#include "indexfile/runmerge.h"

#include <algorithm>

#include "common/failure.h"
#include "common/ordered.h"
#include "indexfile/indexline.h"
#include "platform/syserror.h"

namespace tq {

namespace {

constexpr int status_merge_failed = 1;
constexpr std::size_t shortest_line = word_len + 1 + pnum_len;
// A buffer grown for a long line holds the longest line, its line end and room to read.
std::size_t grown_size() { return longest_index_line() + 2 + 256; }

// A type of its own, not a function's address: the heap's comparisons are inlined.
struct Later {
  template <typename Entry>
  bool operator()(const Entry& a, const Entry& b) const {
    return a.word() > b.word();
  }
};

}  // namespace

RunMerge::RunMerge(std::span<const std::string_view> names, std::size_t runs) : names_(names) {
  cursors_.reserve(runs);
  heap_.reserve(runs);
  out_.reserve(longest_index_line() + index_line_end.size());
}

void RunMerge::add_run(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer,
                       std::optional<std::uint64_t> digest, bool may_grow, std::size_t preloaded) {
  const auto name = static_cast<std::uint32_t>(cursors_.size());
  cursors_.push_back(Cursor{LineWindow(file, begin, end, buffer), RunDigest{}, digest.value_or(0), name,
                            digest.has_value(), may_grow, false});
  if (preloaded > 0) cursors_.back().window.preloaded(preloaded);
}

std::size_t RunMerge::cost_per_run() {
  return sizeof(Cursor) + 2 * sizeof(HeapEntry) + sizeof(std::string_view);
}

RunMerge::WordKey RunMerge::word_key(std::string_view line) {
  return {ordered8(line.data()), ordered8(line.data() + 8), ordered4(line.data() + 16)};
}

RunMerge::HeapEntry RunMerge::entry(std::uint32_t run) const {
  const WordKey w = word_key(cursors_[run].window.line());
  return {w.high, w.mid, w.low, run};
}

void RunMerge::fail_changed(const Cursor& c) const {
  throw Failure(std::string(names_[c.name]) + " changed while it was read", status_merge_failed);
}

void RunMerge::run(const LineSink& sink) {
  for (std::uint32_t r = 0; r < cursors_.size(); ++r) {
    if (advance(r, std::nullopt)) heap_.push_back(entry(r));
  }
  std::make_heap(heap_.begin(), heap_.end(), Later{});
  while (!heap_.empty()) {
    group_.clear();
    const WordKey word = heap_.front().word();
    do {
      std::pop_heap(heap_.begin(), heap_.end(), Later{});
      group_.push_back(heap_.back());
      heap_.pop_back();
    } while (!heap_.empty() && heap_.front().word() == word);
    write_word(sink);
    for (const HeapEntry& e : group_) {
      if (!advance(e.run, e.word())) continue;
      heap_.push_back(entry(e.run));
      std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
  }
}

// The run's next line; false at its end. A line must be long enough to hold a word
// field and a first page, and come after the run's line before it.
bool RunMerge::advance(std::uint32_t run, std::optional<WordKey> previous) {
  Cursor& c = cursors_[run];
  for (;;) {
    switch (c.window.next()) {
      case LineWindow::Got::line: {
        const std::string_view line = c.window.line();
        if (line.size() < shortest_line || (previous && !(*previous < word_key(line)))) fail_changed(c);
        c.digest.add_line(c.window.bytes());
        return true;
      }
      case LineWindow::Got::end:
        if (c.window.read_to() != c.window.end() || (c.check_digest && c.digest.value() != c.want)) fail_changed(c);
        return false;
      case LineWindow::Got::too_long:
        if (!c.may_grow || c.grown) fail_changed(c);
        grown_.push_back(std::unique_ptr<char[]>(new char[grown_size()]));
        c.window.move_to(std::span<char>(grown_.back().get(), grown_size()));
        c.grown = true;
        break;
      case LineWindow::Got::read_error:
        throw Failure("cannot read " + std::string(names_[c.name]) + ": " + last_error_text(), status_merge_failed);
    }
  }
}

// A word of one run is its line as it stands, with the line end of the index.
void RunMerge::write_word(const LineSink& sink) {
  if (group_.size() == 1) {
    const LineWindow& w = cursors_[group_.front().run].window;
    if (w.bytes().size() == w.line().size() + index_line_end.size()) {
      sink(w.bytes());
      return;
    }
    out_.assign(w.line());
    out_ += index_line_end;
    sink(out_);
    return;
  }
  lines_.clear();
  for (const HeapEntry& e : group_) lines_.push_back(cursors_[e.run].window.line());
  out_.clear();
  const std::size_t bad = merger_.merge(lines_, out_);
  if (bad != lines_.size()) fail_changed(cursors_[group_[bad].run]);
  sink(out_);
}

}  // namespace tq
