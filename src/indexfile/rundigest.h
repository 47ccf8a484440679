#pragma once
// A run's bytes as one number, to tell whether the merge's second reading of a run gave
// the bytes its first reading checked. Each line's bytes, its line end included, are
// hashed and mixed into the run's digest in turn: both readings see every line whole,
// wherever their reads fall, so they agree when the bytes agree. Not a defence against
// someone who makes a change to match: a check that what was read did not change.
#include <cstdint>
#include <string_view>

namespace tq {

// 64 bits of a line's bytes, every byte counted.
std::uint64_t line_hash(std::string_view bytes);

class RunDigest {
 public:
  void add_line(std::string_view bytes) {
    mix(line_hash(bytes));
    ++lines_;
  }
  // The lines of `after` added in turn after these: the digest of a run read in two
  // stretches (by two threads) is that of the run read at once.
  void append(const RunDigest& after);
  std::uint64_t value() const { return state_; }

 private:
  static constexpr std::uint64_t start = 0x9E3779B97F4A7C15u;
  // Each step multiplies by an odd number, which loses no bit, and adds the line's hash:
  // a line changed anywhere changes the digest, and so does a line moved.
  void mix(std::uint64_t h);
  std::uint64_t state_ = start;
  std::uint64_t lines_ = 0;
};

}  // namespace tq
