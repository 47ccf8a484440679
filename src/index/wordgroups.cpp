#include "index/wordgroups.h"

#include <algorithm>
#include <cstring>

#include "common/ordered.h"

namespace tq {

namespace {

constexpr std::uint64_t tail_bytes = ~std::uint64_t{0} << 24;  // bytes 16-20; below them the number
constexpr std::uint64_t number_bits = ~tail_bytes;
static_assert(sort_records <= number_bits);
static_assert(WordGroups::slot_count >= 2 * sort_records);
constexpr std::size_t page_at = word_len + 1;

GroupKey word_key(const wrec& r) {
  const char* x = reinterpret_cast<const char*>(&r);
  return {ordered8(x), ordered8(x + 8), ordered8(x + 16) & tail_bytes};
}

std::size_t group_number(const GroupKey& k) { return static_cast<std::size_t>(k.tail & number_bits); }

bool same_word(const GroupKey& a, const GroupKey& b) {
  return a.head == b.head && a.middle == b.middle && (a.tail & tail_bytes) == (b.tail & tail_bytes);
}

bool key_less(const GroupKey& a, const GroupKey& b) {
  if (a.head != b.head) return a.head < b.head;
  if (a.middle != b.middle) return a.middle < b.middle;
  return a.tail < b.tail;
}

std::size_t first_slot(const GroupKey& k) {
  const std::uint64_t h = k.head * 0x9E3779B97F4A7C15u ^ k.middle * 0xC2B2AE3D27D4EB4Fu ^ k.tail * 0x165667B19E3779F9u;
  return static_cast<std::size_t>(h >> 52);  // the top 12 bits: slot_count slots
}
static_assert(WordGroups::slot_count == std::size_t{1} << 12);

// The group of the word of k, a new one when the word is new; groups: how many there are.
std::size_t group_for(WordGroups& g, const GroupKey& k, std::size_t& groups) {
  for (std::size_t s = first_slot(k);; s = (s + 1) & (WordGroups::slot_count - 1)) {
    const std::size_t held = g.slots[s];
    if (held == 0) {
      g.keys[groups] = {k.head, k.middle, k.tail | groups};
      g.fill_at[groups] = 0;
      g.slots[s] = static_cast<std::uint16_t>(groups + 1);
      return groups++;
    }
    if (same_word(g.keys[held - 1], k)) return held - 1;
  }
}

// The page string, bytes 21-24, as a number that orders as they do.
std::uint32_t page_number(const wrec& r) { return ordered4(reinterpret_cast<const char*>(&r) + page_at); }

// The record of a group's word and one of its pages.
void put_record(wrec& r, const GroupKey& k, std::uint32_t page) {
  char* x = reinterpret_cast<char*>(&r);
  const std::uint64_t words[3] = {ordered_native(k.head), ordered_native(k.middle), ordered_native(k.tail)};
  std::memcpy(x, words, sizeof words);  // bytes 16-20 of the tail, then the page over its number
  for (std::size_t i = 0; i < pnum_len; ++i) x[page_at + i] = static_cast<char>(page >> (24 - 8 * i) & 0xFF);
  x[page_at + pnum_len] = '\0';
}

// The pages of each group, in the order of the records, one group after another in
// the order of their words: fill_at ends as each group's end among the pages.
void gather_pages(std::span<const wrec> records, std::size_t groups, WordGroups& g) {
  std::size_t begin = 0;
  for (std::size_t r = 0; r < groups; ++r) {
    const std::size_t n = group_number(g.keys[r]);
    const std::size_t count = g.fill_at[n];
    g.fill_at[n] = static_cast<std::uint16_t>(begin);
    begin += count;
  }
  for (std::size_t i = 0; i < records.size(); ++i) g.pages[g.fill_at[g.group_of[i]]++] = page_number(records[i]);
}

}  // namespace

// Fast because each record costs one look-up of its word, only the distinct words are
// sorted (a book has about four entries a word), and a word's pages arrive sorted in a
// file the scan wrote, so they are only checked; any others are sorted in their group.
std::size_t sort_by_word_groups(std::span<wrec> records, WordGroups& g) {
  records = records.first(std::min<std::size_t>(records.size(), sort_records));
  g.slots.fill(0);
  std::size_t groups = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t n = group_for(g, word_key(records[i]), groups);
    g.group_of[i] = static_cast<std::uint16_t>(n);
    ++g.fill_at[n];
  }
  std::sort(g.keys.begin(), g.keys.begin() + static_cast<long>(groups),
            [](const GroupKey& a, const GroupKey& b) { return key_less(a, b); });
  gather_pages(records, groups, g);
  // Every record has been read: the distinct ones are written over them from the start.
  std::size_t distinct = 0;
  std::size_t begin = 0;
  for (std::size_t r = 0; r < groups; ++r) {
    const std::size_t end = g.fill_at[group_number(g.keys[r])];
    const auto first = g.pages.begin() + static_cast<long>(begin);
    const auto last = g.pages.begin() + static_cast<long>(end);
    if (!std::is_sorted(first, last)) std::sort(first, last);
    for (auto p = first; p != last; ++p) {
      if (p == first || *p != p[-1]) put_record(records[distinct++], g.keys[r], *p);
    }
    begin = end;
  }
  return distinct;
}

}  // namespace tq
