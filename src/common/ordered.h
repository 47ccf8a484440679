#pragma once
// Eight (or four) bytes as one number whose order is theirs in byte order, whatever the
// machine's.
#include <bit>
#include <cstdint>

namespace tq {

// Written out in full, the compiler makes it one load and one byte swap.
inline std::uint64_t ordered8(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint64_t{b[0]} << 56 | std::uint64_t{b[1]} << 48 | std::uint64_t{b[2]} << 40 |
         std::uint64_t{b[3]} << 32 | std::uint64_t{b[4]} << 24 | std::uint64_t{b[5]} << 16 |
         std::uint64_t{b[6]} << 8 | std::uint64_t{b[7]};
}

// Four bytes the same way.
inline std::uint32_t ordered4(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// The same from eight bytes already loaded as a number in the machine's own order.
inline std::uint64_t ordered_native(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) {
    return v;
  } else {
    // Written out in full, the compiler makes it one byte swap.
    return (v & 0xFF) << 56 | (v >> 8 & 0xFF) << 48 | (v >> 16 & 0xFF) << 40 | (v >> 24 & 0xFF) << 32 |
           (v >> 32 & 0xFF) << 24 | (v >> 40 & 0xFF) << 16 | (v >> 48 & 0xFF) << 8 | v >> 56;
  }
}

}  // namespace tq
