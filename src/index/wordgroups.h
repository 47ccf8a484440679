#pragma once
// Sorting one letter's records by gathering them into groups of one word: the groups
// are sorted by their words, and each group's pages apart, in the order the file gave
// them, which for the program's own files is already ascending.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/wrec.h"

namespace tq {

// A group's word field and the blank after it, bytes 0-20 of each of its records, as
// three numbers that order as the bytes do; below bytes 16-20, in the lowest three bytes
// of tail, the group's number.
struct GroupKey {
  std::uint64_t head;
  std::uint64_t middle;
  std::uint64_t tail;
};

// The fixed memory of the sort: nothing in it needs clearing before a letter but the
// hash slots, which the sort clears itself.
struct WordGroups {
  static constexpr std::size_t slot_count = 4096;  // a power of two, above twice the records
  std::array<std::uint16_t, slot_count> slots;      // a group's number + 1, or 0 when free
  std::array<GroupKey, sort_records> keys;           // one for each group
  std::array<std::uint16_t, sort_records> group_of;  // each record's group
  std::array<std::uint16_t, sort_records> fill_at;   // a group's count, then its pages' end
  std::array<std::uint32_t, sort_records> pages;     // the page strings as numbers, by group
};

// Sorts records in byte order of their 25-character strings and drops repeats, as
// sort_unique_plain (sortfiles_plain.h) does; returns how many distinct records lead
// the span, each the 25-character string and the NUL that ends it. At most
// sort_records records.
std::size_t sort_by_word_groups(std::span<wrec> records, WordGroups& g);

}  // namespace tq
