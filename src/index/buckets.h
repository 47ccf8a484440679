#pragma once
// The letter buckets: 18 word and page pairs per initial letter in memory, spilled to
// the letter's bucket file whenever the 18th slot fills and at the end of the text.
// A bucket file is opened at its letter's first spill and stays open until the sort
// phase has read it back.
#include <array>
#include <cstdint>

#include "common/settings.h"
#include "common/wrec.h"
#include "index/tagmatch.h"
#include "platform/files.h"

namespace tq {

static_assert(bucket_slots <= tag_room);

struct Buckets {
  std::array<std::array<wrec, bucket_slots>, letters> array{};  // row 0 is A
  // For each letter, its filled slots (always the first ones) and a byte made from each
  // of their pairs, so that a held pair is found by comparing those bytes all at once.
  std::array<std::uint8_t, letters> filled{};
  std::array<std::array<std::uint8_t, tag_room>, letters> tags{};
  // The bucket files of the letters spilled in this run. They end with whole lines, this
  // run's own, so only a letter's first spill, which opens its file, looks for an
  // unfinished line.
  std::array<OutputFile, letters> files;
};

void cleararrays(Buckets& b);

// Files a pair: a word (20 characters, blank-filled, beginning with a capital letter)
// and its page string, NUL-filled past its end, unless its bucket already holds the
// pair; spills the bucket when full. The held pairs are found by comparing whole records.
void fileinarray(Buckets& b, const RunSettings& s, const wrec& pair);

// Appends the filled slots of bucket alpha (0 for A) to its bucket file, empties them.
void saverecs(Buckets& b, const RunSettings& s, int alpha);

// The end-of-text flush: spills every bucket that holds a pair, A to Z, then settles
// every bucket file, each checked as a close would be; they stay open for the sort.
void flush_buckets(Buckets& b, const RunSettings& s);

}  // namespace tq
