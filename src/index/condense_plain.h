#pragma once
// The index lines built by appends to a string: the plain twin the tests hold the sort
// phase's writer (put_index_lines) against. Only the tests and the fuzzer link it.
#include <span>
#include <string>

#include "common/wrec.h"

namespace tq {

// The index lines of sorted, distinct records.
std::string index_lines(std::span<const wrec> records);

}  // namespace tq
