#include "allocs.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
}

// Kept in a file of its own: where the compiler sees the pairing of these with malloc
// and free inlined, it takes them for a mismatch.
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

std::size_t tq::bench::allocation_count() { return allocations; }
