#pragma once
// The sort phase: each letter's bucket file, A to Z, is read, sorted, cleared of
// repeats, appended to the index file and then deleted.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/settings.h"
#include "common/wrec.h"
#include "platform/files.h"

namespace tq {

// A record's 25 bytes as four numbers that order as the bytes do: bytes 0-23 eight to a
// number, then byte 24 above the record's place in the sort area.
struct SortKey {
  std::array<std::uint64_t, 4> n;
};
// The second fixed area of the sort phase: one key for every record of the sort area.
using SortKeys = std::array<SortKey, sort_records>;

// Sorts records in byte order of their 25-character strings and drops repeats;
// returns how many distinct records lead the span. keys: room for one key a record.
// Each record leaves as the 25-character string and the NUL that ends it.
std::size_t sort_unique(std::span<wrec> records, std::span<SortKey> keys);
// The same by a sort of the records themselves: the plain twin the tests hold it against.
std::size_t sort_unique_plain(std::span<wrec> records);

// held: the bucket files the scan wrote, open and settled; a letter's held file is read
// through the open file, any other letter's file by its name.
void sort_files(const RunSettings& s, std::span<OutputFile, letters> held);

}  // namespace tq
