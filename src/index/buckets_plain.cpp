#include "index/buckets_plain.h"

#include <array>
#include <cstring>

namespace tq {

HeldPair held_pair(const wrec& pair) {
  // The word as the scanner holds it: its letters, then zeros in place of the blanks.
  std::array<char, word_len> chars;
  for (std::size_t i = 0; i < word_len; ++i) chars[i] = pair.word[i] == ' ' ? '\0' : pair.word[i];
  HeldPair held;
  std::memcpy(&held.head, chars.data(), 8);
  std::memcpy(&held.middle, chars.data() + 8, 8);
  held.rest = rest_of(chars.data() + 16, pair.pnum.data());
  return held;
}

void fileinarray(Buckets& b, const RunSettings& s, const wrec& pair) { file_pair(b, s, held_pair(pair)); }

}  // namespace tq
