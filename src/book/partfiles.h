#pragma once
// A worker's pairs: gathered from its buckets' spills into a pool of fixed size, and
// written out, whenever the pool is full and at the end, as a part index: the index
// lines (indexfile/indexline.h) of the pool's distinct pairs, in a file of the run's
// working directory of its own.
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/wrec.h"
#include "index/buckets.h"
#include "platform/workdir.h"

namespace tq {

struct PartFile {
  std::string path;
  // Where each letter's lines start, A to Z, and at [letters] where the file ends: the
  // lines of letter i are the bytes from letter_at[i] to letter_at[i + 1].
  std::array<std::uint64_t, letters + 1> letter_at{};
};

// The pairs' index lines, written into a part file named after the worker.
class PairPool final : public PairSink {
 public:
  // target: what a failed write is reported about.
  PairPool(const WorkDir& dir, unsigned worker, std::string target);
  void take(int alpha, std::span<const HeldPair> pairs) override;
  // Writes the pairs held, if any, as one more part file, and empties the pool.
  void write_part();
  const std::vector<PartFile>& parts() const { return parts_; }

 private:
  // A pair as three numbers whose order is that of its bytes (the word and its zeros,
  // then the page string), which is the index's order.
  struct Key {
    std::uint64_t head;
    std::uint64_t middle;
    std::uint64_t rest;
    auto operator<=>(const Key&) const = default;
  };
  std::vector<Key> pairs_;  // never more than pool_pairs
  const WorkDir& dir_;
  unsigned worker_;
  std::string target_;
  std::vector<PartFile> parts_;
};

}  // namespace tq
