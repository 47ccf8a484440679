#pragma once
// The check of a bucket file line a byte at a time: the plain twin the tests hold
// is_own_line against, and what machines without SSE2 run in its place (inline, so that
// only those builds and the tests compile it).
#include <cstddef>
#include <cstring>

#include "common/wrec.h"

namespace tq {

inline bool is_own_line_plain(const char* line) {
  static constexpr char blanks[word_len] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const auto is_capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto is_page_char = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '*'; };
  std::size_t at = 0;
  while (at < word_len && is_capital(line[at])) ++at;
  // The blanks that fill the word, most of its field, in one compare.
  if (at == 0 || std::memcmp(line + at, blanks, word_len - at) != 0) return false;
  at = word_len;
  while (at < bucket_line_len && line[at] == ' ') ++at;
  if (at == bucket_line_len) return false;
  while (at < bucket_line_len && is_page_char(line[at])) ++at;
  return at == bucket_line_len && line[at] == '\r' && line[at + 1] == '\n';
}

}  // namespace tq
