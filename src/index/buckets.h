#pragma once
// The letter buckets: 18 word and page pairs per initial letter in memory, spilled to
// the letter's bucket file whenever the 18th slot fills and at the end of the text.
// A bucket file is opened at its letter's first spill and stays open until the sort
// phase has read it back.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/settings.h"
#include "common/wrec.h"
#include "index/tagmatch.h"
#include "platform/files.h"

namespace tq {

static_assert(bucket_slots <= tag_room);

// A pair as the buckets hold it: the word's 20 characters as the scanner has them, its
// letters and then zeros, and the page string's 4 characters, as three numbers loaded
// from those 24 bytes. The blanks that fill the word are put in when it is written out;
// until then two pairs are the same exactly when their numbers are.
struct HeldPair {
  std::uint64_t head = 0;    // characters 0 to 7
  std::uint64_t middle = 0;  // 8 to 15
  std::uint64_t rest = 0;    // 16 to 19, then the page string
  bool operator==(const HeldPair&) const = default;
};

// A held pair's rest from the word's characters 16 to 19 and the page string.
inline std::uint64_t rest_of(const char* word_end, const char* page) {
  std::array<char, 8> bytes;
  std::memcpy(bytes.data(), word_end, 4);
  std::memcpy(bytes.data() + 4, page, 4);
  std::uint64_t rest;
  std::memcpy(&rest, bytes.data(), 8);
  return rest;
}

// Where the spilled pairs go in place of the bucket files, for a run that gathers them
// itself: each spill hands over the filled slots of one bucket.
class PairSink {
 public:
  virtual void take(int alpha, std::span<const HeldPair> pairs) = 0;

 protected:
  ~PairSink() = default;
};

struct Buckets {
  std::array<std::array<HeldPair, bucket_slots>, letters> array{};  // row 0 is A
  // For each letter, its filled slots (always the first ones) and a byte made from each
  // of their pairs, so that a held pair is found by comparing those bytes all at once.
  std::array<std::uint8_t, letters> filled{};
  std::array<std::array<std::uint8_t, tag_room>, letters> tags{};
  // The bucket files of the letters spilled in this run. They end with whole lines, this
  // run's own, so only a letter's first spill, which opens its file, looks for an
  // unfinished line.
  std::array<OutputFile, letters> files;
  PairSink* sink = nullptr;  // when set, spills go there and no bucket file is made
};

void cleararrays(Buckets& b);

// A pair's tag: its numbers mixed into the top byte.
inline std::uint8_t tag_of(const HeldPair& pair) {
  const std::uint64_t mixed = (pair.head ^ std::rotl(pair.middle, 21) ^ std::rotl(pair.rest, 42)) * 0x9e3779b97f4a7c15;
  return static_cast<std::uint8_t>(mixed >> 56);
}

// Puts a pair the bucket of `alpha` does not hold in its next slot; spills it when full.
void add_pair(Buckets& b, const RunSettings& s, std::size_t alpha, const HeldPair& pair, std::uint8_t tag);

// Files a pair unless its bucket already holds it. Inline, so that the scanner's pair
// stays in registers: read back from memory right after it was written, in other pieces
// than it was written in, it would wait for the stores to finish.
inline void file_pair(Buckets& b, const RunSettings& s, const HeldPair& pair) {
  char initial;
  std::memcpy(&initial, &pair.head, 1);
  const auto alpha = static_cast<std::size_t>(initial - 'A');
  const auto& row = b.array.at(alpha);
  const std::uint8_t tag = tag_of(pair);
  for (std::uint32_t same = tag_matches(b.tags[alpha].data(), tag, b.filled[alpha]); same != 0; same &= same - 1) {
    if (row[static_cast<std::size_t>(std::countr_zero(same))] == pair) return;
  }
  add_pair(b, s, alpha, pair, tag);
}

// Appends the filled slots of bucket alpha (0 for A) to its bucket file, empties them.
void saverecs(Buckets& b, const RunSettings& s, int alpha);

// The end-of-text flush: spills every bucket that holds a pair, A to Z, then settles
// every bucket file, each checked as a close would be; they stay open for the sort.
void flush_buckets(Buckets& b, const RunSettings& s);

}  // namespace tq
