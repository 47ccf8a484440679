#include "index/buckets.h"

#include <bit>
#include <cstdint>
#include <cstring>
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

// A pair's tag: its 26 bytes, read as three overlapping numbers, mixed into the top byte.
std::uint8_t tag_of(const wrec& pair) {
  static_assert(sizeof(wrec) == 26);
  const auto* bytes = reinterpret_cast<const char*>(&pair);
  std::uint64_t part[3];
  for (std::size_t i = 0; i < 3; ++i) std::memcpy(&part[i], bytes + std::size_t{9} * i, sizeof part[i]);
  const std::uint64_t mixed = (part[0] ^ std::rotl(part[1], 21) ^ std::rotl(part[2], 42)) * 0x9e3779b97f4a7c15;
  return static_cast<std::uint8_t>(mixed >> 56);
}

}  // namespace

void cleararrays(Buckets& b) {
  for (auto& row : b.array) {
    for (wrec& slot : row) empty_slot(slot);
  }
  b.filled.fill(0);
}

void fileinarray(Buckets& b, const RunSettings& s, const wrec& pair) {
  const auto alpha = static_cast<std::size_t>(pair.word[0] - 'A');
  auto& row = b.array.at(alpha);
  auto& tags = b.tags[alpha];
  const std::size_t filled = b.filled[alpha];
  const std::uint8_t tag = tag_of(pair);
  for (std::uint32_t same = tag_matches(tags.data(), tag, filled); same != 0; same &= same - 1) {
    if (std::memcmp(&row[static_cast<std::size_t>(std::countr_zero(same))], &pair, sizeof pair) == 0) return;
  }
  // A full bucket is spilled at once, so there is always a free slot.
  row[filled] = pair;
  tags[filled] = tag;
  b.filled[alpha] = static_cast<std::uint8_t>(filled + 1);
  if (filled + 1 == row.size()) saverecs(b, s, static_cast<int>(alpha));
}

void saverecs(Buckets& b, const RunSettings& s, int alpha) {
  auto& row = b.array.at(static_cast<std::size_t>(alpha));
  // The whole spill is one write, so a stopped run never leaves part of a line.
  std::array<char, bucket_slots*(bucket_line_len + 2)> lines;
  std::size_t used = 0;
  // A pair's fields are always whole: the word blank-filled to 20, the page in 4.
  for (std::size_t el = 0; el < b.filled[static_cast<std::size_t>(alpha)]; ++el) {
    std::memcpy(lines.data() + used, row[el].word.data(), word_len);
    std::memcpy(lines.data() + used + word_len, row[el].pnum.data(), pnum_len);
    std::memcpy(lines.data() + used + bucket_line_len, "\r\n", 2);
    used += bucket_line_len + 2;
  }
  OutputFile& file = b.files[static_cast<std::size_t>(alpha)];
  append_or_fail(file, bucket_name(s, alpha), std::string_view(lines.data(), used), "",
                 file.is_open() ? 0 : bucket_line_len);
  for (wrec& slot : row) empty_slot(slot);
  b.filled[static_cast<std::size_t>(alpha)] = 0;
}

void flush_buckets(Buckets& b, const RunSettings& s) {
  for (int alpha = 0; alpha < letters; ++alpha) {
    if (!is_empty(b.array[static_cast<std::size_t>(alpha)][0])) saverecs(b, s, alpha);
  }
  for (int alpha = 0; alpha < letters; ++alpha) {
    OutputFile& file = b.files[static_cast<std::size_t>(alpha)];
    if (file.is_open()) settle_or_fail(file, bucket_name(s, alpha), "");
  }
}

}  // namespace tq
