#include "index/sortfiles_plain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ordered.h"

namespace tq {

namespace {

constexpr std::size_t record_chars = word_len + 1 + pnum_len;  // word, blank, page string
static_assert(offsetof(wrec, pnum) == word_len + 1);

// A record's bytes from its first on: the word field and the page string, side by side.
const char* bytes_of(const wrec& r) { return reinterpret_cast<const char*>(&r); }

// Byte order of the 25-character records, eight bytes a step: the same answer as
// memcmp, without a library call for each of the sort's many compares.
bool record_less(const wrec& a, const wrec& b) {
  static_assert(record_chars == 3 * 8 + 1);
  const char* x = bytes_of(a);
  const char* y = bytes_of(b);
  for (std::size_t at = 0; at < 3 * 8; at += 8) {
    const std::uint64_t u = ordered8(x + at);
    const std::uint64_t v = ordered8(y + at);
    if (u != v) return u < v;
  }
  return static_cast<unsigned char>(x[24]) < static_cast<unsigned char>(y[24]);
}

bool record_equal(const wrec& a, const wrec& b) {
  return std::memcmp(bytes_of(a), bytes_of(b), record_chars) == 0;
}

}  // namespace

std::size_t sort_unique_plain(std::span<wrec> records) {
  std::sort(records.begin(), records.end(), [](const wrec& a, const wrec& b) { return record_less(a, b); });
  return static_cast<std::size_t>(std::unique(records.begin(), records.end(), record_equal) -
                                  records.begin());
}

}  // namespace tq
