#pragma once
// Eight bytes as one number whose order is theirs in byte order, whatever the machine's.
#include <cstdint>

namespace tq {

// Written out in full, the compiler makes it one load and one byte swap.
inline std::uint64_t ordered8(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint64_t{b[0]} << 56 | std::uint64_t{b[1]} << 48 | std::uint64_t{b[2]} << 40 |
         std::uint64_t{b[3]} << 32 | std::uint64_t{b[4]} << 24 | std::uint64_t{b[5]} << 16 |
         std::uint64_t{b[6]} << 8 | std::uint64_t{b[7]};
}

}  // namespace tq
