#include "indexfile/rundigest.h"

#include <bit>
#include <cstring>

namespace tq {

namespace {

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9u;

std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint64_t round(std::uint64_t acc, std::uint64_t input) { return std::rotl(acc + input * prime2, 31) * prime1; }

// Every bit of the input moves about half the bits of the result.
std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= prime2;
  h ^= h >> 29;
  h *= prime3;
  return h ^ (h >> 32);
}

}  // namespace

// Fast because it takes 16 bytes a step in two independent lanes, and the last few
// bytes of a line of 8 or more as one load that ends with the line (the bytes taken
// twice shifted out), so no byte loop and no copy.
std::uint64_t line_hash(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint64_t a = prime1 ^ n;
  std::uint64_t b = prime2;
  for (; n >= 16; p += 16, n -= 16) {
    a = round(a, load8(p));
    b = round(b, load8(p + 8));
  }
  if (n >= 8) {
    a = round(a, load8(p));
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    std::uint64_t tail = 0;
    if (bytes.size() >= 8) {
      tail = load8(p + n - 8);
      tail = std::endian::native == std::endian::little ? tail >> (8 * (8 - n)) : tail << (8 * (8 - n));
    } else {
      std::memcpy(&tail, p, n);
    }
    b = round(b, tail);
  }
  return avalanche(a ^ std::rotl(b, 27));
}

void RunDigest::mix(std::uint64_t h) { state_ = state_ * prime1 + h; }

// After n steps from `start`, a digest is start * prime1^n plus its lines' part; the
// lines of `after` carry this one's state on as they would have carried `start`.
void RunDigest::append(const RunDigest& after) {
  std::uint64_t power = 1;  // prime1 to the after.lines_, in its square steps
  for (std::uint64_t base = prime1, n = after.lines_; n > 0; n >>= 1, base *= base) {
    if (n & 1) power *= base;
  }
  state_ = state_ * power + (after.state_ - start * power);
  lines_ += after.lines_;
}

}  // namespace tq
