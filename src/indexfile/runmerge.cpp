#include "indexfile/runmerge.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/ordered.h"
#include "indexfile/indexline.h"
#include "indexfile/linewindow.h"
#include "indexfile/rundigest.h"
#include "indexfile/wordmerge.h"

namespace tq {

namespace {

constexpr int status_merge_failed = 1;
constexpr std::size_t shortest_line = word_len + 1 + pnum_len;
// A buffer grown for a long line holds the longest line, its line end and room to read.
constexpr std::size_t grown_slack = 4096;

// A line's word as three numbers in the order of its bytes.
struct WordKey {
  std::uint64_t high;
  std::uint64_t mid;
  std::uint32_t low;
  auto operator<=>(const WordKey&) const = default;
};

WordKey word_key(std::string_view line) {
  return {ordered8(line.data()), ordered8(line.data() + 8), ordered4(line.data() + 16)};
}

struct HeapEntry {
  WordKey word;
  std::uint32_t run;
};

struct Cursor {
  LineWindow window;
  RunDigest digest;
  const RunSource* source;
  std::unique_ptr<char[]> grown;
};

[[noreturn]] void fail_changed(std::string_view program, const RunSource& s) {
  throw Failure(std::string(program) + ": " + std::string(s.name) + " changed while it was read\n",
                status_merge_failed);
}

class Merge {
 public:
  Merge(std::span<const RunSource> sources, std::string_view program, const LineSink& sink)
      : program_(program), sink_(sink) {
    cursors_.reserve(sources.size());
    heap_.reserve(sources.size());
    for (const RunSource& s : sources) {
      cursors_.push_back(Cursor{LineWindow(*s.file, s.begin, s.end, s.buffer), RunDigest{}, &s, nullptr});
    }
    out_.reserve(longest_index_line() + index_line_end.size());
  }

  void run() {
    for (std::uint32_t r = 0; r < cursors_.size(); ++r) {
      if (advance(r, std::nullopt)) push(r);
    }
    while (!heap_.empty()) {
      group_.clear();
      const WordKey word = heap_.front().word;
      do {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        group_.push_back(heap_.back());
        heap_.pop_back();
      } while (!heap_.empty() && heap_.front().word == word);
      write_word();
      for (const HeapEntry& e : group_) {
        if (advance(e.run, e.word)) push(e.run);
      }
    }
  }

 private:
  // A type of its own, not a function's address: the heap's comparisons are inlined.
  struct Later {
    bool operator()(const HeapEntry& a, const HeapEntry& b) const { return a.word > b.word; }
  };
  static constexpr Later later{};

  void push(std::uint32_t run) {
    heap_.push_back(HeapEntry{word_key(cursors_[run].window.line()), run});
    std::push_heap(heap_.begin(), heap_.end(), later);
  }

  // The run's next line; false at its end. A line must be long enough to hold a word
  // field and a first page, and come after the run's line before it.
  bool advance(std::uint32_t run, std::optional<WordKey> previous) {
    Cursor& c = cursors_[run];
    for (;;) {
      switch (c.window.next()) {
        case LineWindow::Got::line: {
          const std::string_view line = c.window.line();
          if (line.size() < shortest_line || (previous && !(*previous < word_key(line)))) {
            fail_changed(program_, *c.source);
          }
          c.digest.add_line(c.window.bytes());
          return true;
        }
        case LineWindow::Got::end:
          if (c.window.read_to() != c.source->end || (c.source->digest && *c.source->digest != c.digest.value())) {
            fail_changed(program_, *c.source);
          }
          return false;
        case LineWindow::Got::too_long:
          if (!c.source->may_grow || c.grown) fail_changed(program_, *c.source);
          c.grown = std::make_unique<char[]>(longest_index_line() + grown_slack);
          c.window.move_to(std::span<char>(c.grown.get(), longest_index_line() + grown_slack));
          break;
        case LineWindow::Got::read_error:
          throw Failure(std::string(program_) + ": cannot read " + std::string(c.source->name) + "\n",
                        status_merge_failed);
      }
    }
  }

  // A word in one run is its line as it stands, with the line end of the index.
  void write_word() {
    if (group_.size() == 1) {
      const LineWindow& w = cursors_[group_.front().run].window;
      if (w.bytes().size() == w.line().size() + index_line_end.size()) {
        sink_(w.bytes());
        return;
      }
      out_.assign(w.line());
      out_ += index_line_end;
      sink_(out_);
      return;
    }
    lines_.clear();
    for (const HeapEntry& e : group_) lines_.push_back(cursors_[e.run].window.line());
    out_.clear();
    const std::size_t bad = merger_.merge(lines_, out_);
    if (bad != lines_.size()) fail_changed(program_, *cursors_[group_[bad].run].source);
    sink_(out_);
  }

  std::string_view program_;
  const LineSink& sink_;
  std::vector<Cursor> cursors_;
  std::vector<HeapEntry> heap_;
  std::vector<HeapEntry> group_;
  std::vector<std::string_view> lines_;
  WordMerger merger_;
  std::string out_;
};

}  // namespace

void merge_sources(std::span<const RunSource> sources, std::string_view program, const LineSink& sink) {
  Merge(sources, program, sink).run();
}

std::size_t run_merge_cost() { return sizeof(Cursor) + 3 * sizeof(HeapEntry) + sizeof(RunSource) + sizeof(std::string_view); }

}  // namespace tq
