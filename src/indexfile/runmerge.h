#pragma once
// The merge of runs by word, each run a stretch of an open index file read through a
// window of its own, and a binary heap of the runs' current words: each line costs a
// few comparisons of numbers, log2 of the number of runs of them.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "indexfile/merge.h"

namespace tq {

struct RunSource {
  const InputFile* file = nullptr;
  std::string_view name;  // for messages
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::optional<std::uint64_t> digest;  // of its lines when they were checked, to compare with
  std::span<char> buffer;               // its read buffer
  bool may_grow = false;  // when a line does not fit in buffer: else the file has changed
};

// The index of the sources' lines, a line at a time to sink. A line that is not what the
// run held when it was checked, a run that ends early or whose digest differs, ends it
// with "PROGRAM: NAME changed while it was read"; a read error with "cannot read NAME".
void merge_sources(std::span<const RunSource> sources, std::string_view program, const LineSink& sink);

// What merging a run costs besides its read buffer, for the memory bound.
std::size_t run_merge_cost();

}  // namespace tq
