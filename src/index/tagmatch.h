#pragma once
// Finding a pair among a bucket's held pairs by a one-byte tag of each: the slots whose
// tag is the pair's, as bits. With SSE2 (every x86-64) all the tags are compared in two
// steps; elsewhere the plain loop beside it, which the tests hold it against, gives the
// same bits.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
#include <emmintrin.h>
#endif

namespace tq {

constexpr std::size_t tag_room = 32;  // tags a bucket has room for, a multiple of 16

// Bit i set when tags[i] == tag, for the first `count` tags.
inline std::uint32_t tag_matches_scalar(const std::uint8_t* tags, std::uint8_t tag, std::size_t count) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= std::uint32_t{tags[i] == tag} << i;
  return bits;
}

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
// Fast because the compare takes no branch on where the pair is held.
inline std::uint32_t tag_matches(const std::uint8_t* tags, std::uint8_t tag, std::size_t count) {
  const __m128i want = _mm_set1_epi8(static_cast<char>(tag));
  const auto low = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags)), want)));
  const auto high = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + 16)), want)));
  return (low | high << 16) & ((std::uint32_t{1} << count) - 1);
}
#else
inline std::uint32_t tag_matches(const std::uint8_t* tags, std::uint8_t tag, std::size_t count) {
  return tag_matches_scalar(tags, tag, count);
}
#endif

}  // namespace tq
