#pragma once
// The word record and the sizes of the fixed tables that bound the run's memory.
#include <array>
#include <cstddef>

namespace tq {

constexpr std::size_t word_len = 20;  // letters of a word that are kept
constexpr std::size_t pnum_len = 4;   // characters of a page string ("%4d")

// word: up to 20 characters and a NUL (blank-filled to 20 once filed);
// pnum: the page string, up to 4 characters and a NUL. 26 bytes in all.
struct wrec {
  std::array<char, word_len + 1> word{};
  std::array<char, pnum_len + 1> pnum{};
};
static_assert(sizeof(wrec) == 26);

constexpr int letters = 26;         // one bucket and one bucket file per initial letter
constexpr int bucket_slots = 18;    // pairs held in memory per letter before a spill
constexpr int sort_records = 1500;  // records in the sort area
// Entries one letter may have, two fewer than the sort area holds: a letter with one
// more is too big to sort, and the run stops on it.
constexpr int max_letter_entries = sort_records - 2;

// A bucket file line: the word blank-filled to 20, the page string in 4, CR LF.
constexpr std::size_t bucket_line_len = word_len + pnum_len;  // 24, without the line end

}  // namespace tq
