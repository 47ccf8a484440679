#pragma once
// The index's lines in groups by their words' first two letters, in the order of the
// index: each letter's word of one letter, then its words by their second letter. The
// groups cut a book run's merge into shares of about one size, where a letter such as S
// holds an eighth of an index.
#include <cstddef>

#include "common/wrec.h"

namespace tq {

constexpr std::size_t word_groups = letters * (letters + 1);

// The group of a word by its first two bytes, the second a blank or a zero for a word
// of one letter. Other bytes, which no scan makes, count as the nearest group, so that
// the groups keep the order of any words and are never out of range.
constexpr std::size_t word_group(char first, char second) {
  const auto f = static_cast<unsigned char>(first);
  const auto s = static_cast<unsigned char>(second);
  if (f < 'A') return 0;
  if (f > 'Z') return word_groups - 1;
  const std::size_t after = s < 'A' ? 0 : s > 'Z' ? letters : static_cast<std::size_t>(s - 'A' + 1);
  return static_cast<std::size_t>(f - 'A') * (letters + 1) + after;
}

}  // namespace tq
