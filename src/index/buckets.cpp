#include "index/buckets.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/names.h"
#include "index/append.h"

namespace tq {

namespace {

// Eight characters of a held word with each zero made a blank: a byte's top bit is set by
// adding 0x7F only when it is not zero, as no letter carries into the next byte.
template <typename Bytes>
Bytes blank_filled(Bytes chars) {
  constexpr Bytes ones = static_cast<Bytes>(0x0101010101010101);
  const Bytes not_zero = static_cast<Bytes>(((chars + 0x7F * ones) >> 7) & ones);
  return static_cast<Bytes>(chars | (not_zero ^ ones) * ' ');
}

// A pair's bucket line without its line end: the word blank-filled to 20, the page in 4.
void put_line(char* line, const HeldPair& pair) {
  const std::uint64_t head = blank_filled(pair.head);
  const std::uint64_t middle = blank_filled(pair.middle);
  std::memcpy(line, &head, 8);
  std::memcpy(line + 8, &middle, 8);
  std::memcpy(line + 16, &pair.rest, 8);
  std::uint32_t tail;
  std::memcpy(&tail, line + 16, 4);
  tail = blank_filled(tail);
  std::memcpy(line + 16, &tail, 4);
}

}  // namespace

void cleararrays(Buckets& b) {
  for (auto& row : b.array) row.fill(HeldPair{});
  b.filled.fill(0);
}

void add_pair(Buckets& b, const RunSettings& s, std::size_t alpha, const HeldPair& pair, std::uint8_t tag) {
  // A full bucket is spilled at once, so there is always a free slot.
  const std::size_t filled = b.filled[alpha];
  b.array[alpha][filled] = pair;
  b.tags[alpha][filled] = tag;
  b.filled[alpha] = static_cast<std::uint8_t>(filled + 1);
  if (filled + 1 == bucket_slots) saverecs(b, s, static_cast<int>(alpha));
}

void saverecs(Buckets& b, const RunSettings& s, int alpha) {
  auto& row = b.array.at(static_cast<std::size_t>(alpha));
  if (b.sink) {
    b.sink->take(alpha, std::span<const HeldPair>(row.data(), b.filled[static_cast<std::size_t>(alpha)]));
    b.filled[static_cast<std::size_t>(alpha)] = 0;
    return;
  }
  // The whole spill is one write, so a stopped run never leaves part of a line.
  std::array<char, bucket_slots*(bucket_line_len + 2)> lines;
  std::size_t used = 0;
  for (std::size_t el = 0; el < b.filled[static_cast<std::size_t>(alpha)]; ++el) {
    put_line(lines.data() + used, row[el]);
    std::memcpy(lines.data() + used + bucket_line_len, "\r\n", 2);
    used += bucket_line_len + 2;
  }
  OutputFile& file = b.files[static_cast<std::size_t>(alpha)];
  append_or_fail(file, bucket_name(s, alpha), std::string_view(lines.data(), used), "",
                 file.is_open() ? 0 : bucket_line_len);
  b.filled[static_cast<std::size_t>(alpha)] = 0;
}

void flush_buckets(Buckets& b, const RunSettings& s) {
  for (int alpha = 0; alpha < letters; ++alpha) {
    if (b.filled[static_cast<std::size_t>(alpha)] > 0) saverecs(b, s, alpha);
  }
  for (int alpha = 0; alpha < letters; ++alpha) {
    OutputFile& file = b.files[static_cast<std::size_t>(alpha)];
    if (file.is_open()) settle_or_fail(file, bucket_name(s, alpha), "");
  }
}

}  // namespace tq
