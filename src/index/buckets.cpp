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

// Copies a NUL-terminated string into a fixed field, never past it.
template <std::size_t N>
void put(std::array<char, N>& field, const char* text) {
  std::size_t len = std::strlen(text);
  if (len > N - 1) len = N - 1;
  std::memcpy(field.data(), text, len);
  field[len] = '\0';
}

}  // namespace

void cleararrays(Buckets& b) {
  for (auto& row : b.array) {
    for (wrec& slot : row) empty_slot(slot);
  }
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
  if (el == row.size()) {  // never happens: a full bucket is spilled at once
    saverecs(b, s, alpha);
    el = 0;
  }
  row[el] = pair;
  if (el == row.size() - 1) saverecs(b, s, alpha);
}

void fileinarray(Buckets& b, const RunSettings& s, const char* string, const char* pagestr) {
  wrec pair{};
  put(pair.word, string);
  put(pair.pnum, pagestr);
  fileinarray(b, s, pair);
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
  OutputFile& file = b.files[static_cast<std::size_t>(alpha)];
  append_or_fail(file, bucket_name(s, alpha), std::string_view(lines.data(), used), "",
                 file.is_open() ? 0 : bucket_line_len);
  for (wrec& slot : row) empty_slot(slot);
}

void flush_buckets(Buckets& b, const RunSettings& s) {
  for (int alpha = 0; alpha < letters; ++alpha) {
    if (!is_empty(b.array[static_cast<std::size_t>(alpha)][0])) saverecs(b, s, alpha);
  }
  for (int alpha = 0; alpha < letters; ++alpha) {
    close_or_fail(b.files[static_cast<std::size_t>(alpha)], bucket_name(s, alpha), "");
  }
}

}  // namespace tq
