#pragma once
// The sort of one letter's records as one sort of the whole records: the plain twin the
// tests hold the sort by word groups (wordgroups.h) against. Only the tests and the
// fuzzer link it.
#include <cstddef>
#include <span>

#include "common/wrec.h"

namespace tq {

// Sorts records in byte order of their 25-character strings and drops repeats;
// returns how many distinct records lead the span.
std::size_t sort_unique_plain(std::span<wrec> records);

}  // namespace tq
