#pragma once
// The scan's view of 64 bytes at once: for each class of byte that matters, a bit per
// byte. With SSE2 (every x86-64) the block is taken 16 bytes a step; elsewhere the
// plain loop beside it, which the tests hold it against, gives the same bits.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
#include <emmintrin.h>
#endif

#include "words/letterrun.h"

namespace tq {

constexpr std::size_t mask_block = 64;

// Bit i stands for byte i of the block.
struct BlockMasks {
  std::uint64_t letters = 0;
  std::uint64_t joined = 0;       // bytes that end no word: letters, hyphens, CRs, apostrophes
  std::uint64_t apostrophes = 0;
  std::uint64_t numerals = 0;     // the letters I, V and X of either case
  std::uint64_t pages = 0;        // bytes that count for the page: form feeds, and newlines
                                  // when lines are counted
  bool operator==(const BlockMasks&) const = default;
};

inline BlockMasks block_masks_scalar(const char* p, bool newlines) {
  BlockMasks m;
  for (std::size_t i = 0; i < mask_block; ++i) {
    const char c = p[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (is_letter(c)) m.letters |= bit;
    if (joins_word(c)) m.joined |= bit;
    if (c == '\'') m.apostrophes |= bit;
    const char upper = static_cast<char>(c & ~0x20);
    if (upper == 'I' || upper == 'V' || upper == 'X') m.numerals |= bit;
    if (c == '\f' || (newlines && c == '\n')) m.pages |= bit;
  }
  return m;
}

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
// Fast because each class is a few compares over 16 bytes and one move of their top bits,
// with no branch on what the bytes are. Letters are found as letter_run finds them.
inline BlockMasks block_masks(const char* p, bool newlines) {
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i to_bottom = _mm_set1_epi8(static_cast<char>(128 - 'a'));
  const __m128i past_z = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i hyphen = _mm_set1_epi8('-');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i feed = _mm_set1_epi8('\f');
  // Without line counting a newline is looked for as a second form feed: the same bits.
  const __m128i newline = _mm_set1_epi8(newlines ? '\n' : '\f');
  BlockMasks m;
  for (std::size_t at = 0; at < mask_block; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(bytes, case_bit), to_bottom), past_z);
    const __m128i apos = _mm_cmpeq_epi8(bytes, apostrophe);
    const __m128i joined = _mm_or_si128(_mm_or_si128(letter, apos),
                                        _mm_or_si128(_mm_cmpeq_epi8(bytes, hyphen), _mm_cmpeq_epi8(bytes, cr)));
    const __m128i upper = _mm_andnot_si128(case_bit, bytes);
    const __m128i numeral = _mm_or_si128(_mm_cmpeq_epi8(upper, _mm_set1_epi8('I')),
                                         _mm_or_si128(_mm_cmpeq_epi8(upper, _mm_set1_epi8('V')),
                                                      _mm_cmpeq_epi8(upper, _mm_set1_epi8('X'))));
    const __m128i page = _mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, newline));
    const auto bits = [at](__m128i v) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))} << at;
    };
    m.letters |= bits(letter);
    m.joined |= bits(joined);
    m.apostrophes |= bits(apos);
    m.numerals |= bits(numeral);
    m.pages |= bits(page);
  }
  return m;
}
#else
inline BlockMasks block_masks(const char* p, bool newlines) { return block_masks_scalar(p, newlines); }
#endif

}  // namespace tq
