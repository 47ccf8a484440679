#pragma once
// The merge of runs by word: each run a stretch of an open index file read through a
// window of its own, the runs' current words in a binary heap, so that each line costs
// a few comparisons of numbers, log2 of the number of runs of them. The state of a run
// is small (cost_per_run()), for inputs of very many runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indexfile/linewindow.h"
#include "indexfile/merge.h"
#include "indexfile/rundigest.h"
#include "indexfile/wordmerge.h"

namespace tq {

class RunMerge {
 public:
  // names: of the runs, for messages. runs: how many add_run will give.
  RunMerge(std::span<const std::string_view> names, std::size_t runs);

  // A run: the stretch from begin to end of the file, read through buffer, of which the
  // first `preloaded` bytes already hold the stretch's first bytes. Its lines are checked
  // to hold the digest when one is given. may_grow: a line longer than the buffer gets
  // a larger one; else it means that the file has changed.
  void add_run(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer,
               std::optional<std::uint64_t> digest, bool may_grow, std::size_t preloaded);

  // The index of the runs' lines, a line at a time to sink. A line that is not what the
  // run held when it was checked, a run that ends early or whose digest differs, ends it
  // with "PROGRAM: NAME changed while it was read"; a read error with "cannot read NAME".
  void run(const LineSink& sink);

  // What merging a run takes besides its read buffer, at the most.
  static std::size_t cost_per_run();

 private:
  // A line's word as three numbers in the order of its bytes.
  struct WordKey {
    std::uint64_t high;
    std::uint64_t mid;
    std::uint32_t low;
    auto operator<=>(const WordKey&) const = default;
  };
  // A run in the heap: its current word's numbers and the run, in 24 bytes.
  struct HeapEntry {
    std::uint64_t high;
    std::uint64_t mid;
    std::uint32_t low;
    std::uint32_t run;
    WordKey word() const { return {high, mid, low}; }
  };
  struct Cursor {
    LineWindow window;
    RunDigest digest;      // of the lines so far
    std::uint64_t want;    // the digest to end with
    std::uint32_t name;
    bool check_digest;
    bool may_grow;
    bool grown;
  };

  static WordKey word_key(std::string_view line);
  HeapEntry entry(std::uint32_t run) const;
  bool advance(std::uint32_t run, std::optional<WordKey> previous);
  void write_word(const LineSink& sink);
  [[noreturn]] void fail_changed(const Cursor& c) const;

  std::span<const std::string_view> names_;
  std::vector<Cursor> cursors_;
  std::vector<HeapEntry> heap_;
  std::vector<HeapEntry> group_;  // the runs of the word being written
  std::vector<std::string_view> lines_;
  std::vector<std::unique_ptr<char[]>> grown_;
  WordMerger merger_;
  std::string out_;
};

}  // namespace tq
