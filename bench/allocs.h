#pragma once
// Counts the program's heap allocations, so a benchmark can show that its loop makes none.
#include <cstddef>

namespace tq::bench {

std::size_t allocation_count();

}  // namespace tq::bench
