#include "index/buckets.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/names.h"
#include "index/append.h"

namespace tq {

namespace {

bool is_empty(const wrec& slot) { return slot.word[0] == '\0'; }

void empty_slot(wrec& slot) {
  slot.word[0] = '\0';
  slot.pnum[0] = '\0';
}

}  // namespace

void cleararrays(Buckets& b) {
  for (auto& row : b.array) {
    for (wrec& slot : row) empty_slot(slot);
  }
  b.spilled.fill(false);
}

void fileinarray(Buckets& b, const RunSettings& s, const wrec& pair) {
  const int alpha = pair.word[0] - 'A';
  auto& row = b.array.at(static_cast<std::size_t>(alpha));
  // Filled slots are always the first ones, so the first empty slot ends the search.
  std::size_t el = 0;
  for (; el < row.size() && !is_empty(row[el]); ++el) {
    // Most slots differ within the first 8 letters; looking there first saves reading
    // the rest of a pair that was only just written.
    if (std::memcmp(row[el].word.data(), pair.word.data(), 8) == 0 &&
        std::memcmp(&row[el], &pair, sizeof pair) == 0) {
      return;
    }
  }
  // A full bucket is spilled at once, so the loop always ends on an empty slot.
  row[el] = pair;
  if (el == row.size() - 1) saverecs(b, s, alpha);
}

void saverecs(Buckets& b, const RunSettings& s, int alpha) {
  auto& row = b.array.at(static_cast<std::size_t>(alpha));
  // The whole spill is one write, so a stopped run never leaves part of a line.
  std::array<char, bucket_slots*(bucket_line_len + 2)> lines;
  std::size_t used = 0;
  for (wrec& slot : row) {
    if (is_empty(slot)) break;
    for (const char* field : {slot.word.data(), slot.pnum.data()}) {
      const std::size_t len = std::strlen(field);
      std::memcpy(lines.data() + used, field, len);
      used += len;
    }
    lines[used++] = '\r';
    lines[used++] = '\n';
  }
  bool& seen_to = b.spilled[static_cast<std::size_t>(alpha)];
  append_or_fail(bucket_name(s, alpha), std::string_view(lines.data(), used), "", seen_to ? 0 : bucket_line_len);
  seen_to = true;
  for (wrec& slot : row) empty_slot(slot);
}

void flush_buckets(Buckets& b, const RunSettings& s) {
  for (int alpha = 0; alpha < letters; ++alpha) {
    if (!is_empty(b.array[static_cast<std::size_t>(alpha)][0])) saverecs(b, s, alpha);
  }
}

}  // namespace tq
