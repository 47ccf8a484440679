#pragma once
// A worker's pairs: gathered from its buckets' spills into a pool of fixed size, by word,
// each word's pages in the order they came and its repeats dropped as they come. A full
// pool is written out as a part index, the index lines (indexfile/indexline.h) of its
// pairs, in a file of the run's working directory. What a pool that wrote none holds at
// the end stays in memory, sorted, to be merged with the other such pools' there. A
// worker's parts are merged as they come, as a count carries: parts_merged_at parts of
// one level into one of the next, so that its words are written a few times over, not
// once a part.
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "book/twoletters.h"
#include "common/wrec.h"
#include "index/buckets.h"
#include "platform/workdir.h"

namespace tq {

// A pair as three numbers whose order is that of its bytes (the word and the zeros
// after it, then the page string), which is the order of the index.
struct PairKey {
  std::uint64_t head;
  std::uint64_t middle;
  std::uint64_t rest;
  auto operator<=>(const PairKey&) const = default;
};

struct PartFile {
  std::string path;
  int level = 0;  // the merges that made it: 0 for a pool written out
  // Where each group's lines start (book/twoletters.h), and at [word_groups] where the
  // file ends: the lines of group g are the bytes from group_at[g] to group_at[g + 1].
  std::array<std::uint64_t, word_groups + 1> group_at{};
};

// The index lines of pairs given in ascending order, written into a new file a piece at
// a time, or kept in memory. target: what a failed write is reported about.
class LineWriter {
 public:
  // buffer: one to write through, so that each file need not have a new one.
  LineWriter(const std::string& path, std::string target, std::string buffer = {});
  LineWriter();  // the lines kept in memory, for take_lines after finish
  // A repeat of the pair before is passed over.
  void add(const PairKey& pair);
  PartFile finish();
  // The lines kept in memory; or, of a file, the buffer it was written through.
  std::string take_lines() { return std::move(out_); }

 private:
  void end_line();
  PartFile part_;
  std::string target_;
  WorkFile file_;
  bool to_file_ = false;
  std::string out_;
  std::uint64_t written_ = 0;
  PairKey last_{};
  bool any_ = false;
  std::size_t next_group_ = 0;  // the first group whose start is not yet known
};

// The union of sorted sets of distinct pairs, written by w.
void write_union(const std::vector<std::span<const PairKey>>& sets, LineWriter& w);

class PairPool final : public PairSink {
 public:
  // parts_kept: the most part files it leaves to the letters' merges (at least 1).
  PairPool(const WorkDir& dir, unsigned worker, std::string target, std::size_t parts_kept);
  void take(int alpha, std::span<const HeldPair> pairs) override;
  // The end: what is held, sorted; once the pool has written parts, written out as one
  // more, and its parts merged down to parts_kept.
  void settle();
  // After settle: the pairs held of the groups from `from` up to `to`.
  std::span<const PairKey> pairs_of(std::size_t from, std::size_t to) const;
  const std::vector<PartFile>& parts() const { return parts_; }

 private:
  // A word held, and where its pages are: a chain through pages_ in the order they came.
  struct Word {
    std::uint64_t head;
    std::uint64_t middle;
    std::uint32_t tail;   // the word's characters 16 to 19
    std::uint32_t first;  // its first and last page in pages_
    std::uint32_t last;
    bool in_order;        // each page after the one before it, as a worker's text gives them
  };
  struct Page {
    std::uint32_t page;  // the page string as a number in byte order
    std::uint32_t next;  // the word's next page in pages_
  };
  void add(const PairKey& pair);
  std::uint32_t& slot_of(std::uint64_t head, std::uint64_t middle, std::uint32_t tail);
  void grow_slots();
  void pages_of(const Word& w, std::vector<std::uint32_t>& pages) const;
  void make_room();
  template <typename Sink>
  void each_pair(Sink&& sink);
  void clear();
  void write_part();
  void merge_full_level();
  void merge_last(std::size_t n);
  std::vector<Word> words_;          // never more than pool_pairs
  std::vector<Page> pages_;          // never more than pool_pairs
  std::vector<std::uint32_t> slots_;  // the words by their hash: 1 + a word's place in words_, or 0
  int slot_bits_;                    // slots_ has 2 to this power
  std::vector<PairKey> pairs_;       // after settle, what is held in order
  std::array<std::size_t, word_groups + 1> group_at_{};
  const WorkDir& dir_;
  unsigned worker_;
  std::string target_;
  std::vector<PartFile> parts_;  // their levels descending
  std::size_t parts_kept_;
  std::string lines_;  // the buffer each part is written through
  std::size_t made_ = 0;          // part files made, for their names
};

}  // namespace tq
