#pragma once
// The scanner's block steps: how many letters a run has, storing a short run
// upper-cased, and whether a short word is a Roman numeral. With SSE2 (every x86-64) they take 16 bytes a step; elsewhere the plain
// loops beside them, which the tests hold them against, give the same results.
#include <bit>
#include <cstddef>

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
#include <emmintrin.h>
#endif

namespace tq {

// Bytes that letter_run and store_upper may read past the last letter of a run.
constexpr std::size_t letter_block = 16;

constexpr bool is_letter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

// A byte that neither ends a word nor begins one on its own: a letter, a hyphen, an
// apostrophe, or a carriage return, which the scan passes over as the reader would drop
// it. Every other byte ends the word before it.
constexpr bool joins_word(char c) { return is_letter(c) || c == '-' || c == '\'' || c == '\r'; }

// Letters from p on; p's run must end within the readable bytes (a NUL ends every chunk).
inline std::size_t letter_run_scalar(const char* p) {
  std::size_t n = 0;
  while (is_letter(p[n])) ++n;
  return n;
}

// Writes the n letters (n <= letter_block) upper-cased at out, and zeros after them to
// out + letter_block.
inline void store_upper_scalar(char* out, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < letter_block; ++i) out[i] = i < n ? static_cast<char>(p[i] & ~0x20) : '\0';
}

// True when the letter_block bytes at p are I, V, X or zeros: a word of at most
// letter_block letters, zeros after it, that is a Roman numeral.
inline bool all_roman_scalar(const char* p) {
  for (std::size_t i = 0; i < letter_block; ++i) {
    if (p[i] != 'I' && p[i] != 'V' && p[i] != 'X' && p[i] != '\0') return false;
  }
  return true;
}

#if defined(__SSE2__) && !defined(TALQUILL_PLAIN_STEPS)
// Fast because a run of up to 16 letters takes one compare and one bit scan, with no
// branch that depends on where the run ends. A letter, its case bit set, is a byte from
// 'a' to 'z': moved to the bottom of the signed range, that is one signed compare.
inline std::size_t letter_run(const char* p) {
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i to_bottom = _mm_set1_epi8(static_cast<char>(128 - 'a'));
  const __m128i past_z = _mm_set1_epi8(static_cast<char>(-128 + 26));
  for (std::size_t n = 0;; n += letter_block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const __m128i moved = _mm_add_epi8(_mm_or_si128(bytes, case_bit), to_bottom);
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, past_z)));
    if (found != 0xFFFF) return n + static_cast<std::size_t>(std::countr_zero(~found));
  }
}

// Sixteen bytes that clear a letter's case bit, then sixteen that clear every bit: the
// sixteen from letter_block - n on keep the first n bytes of a block, upper-cased.
alignas(32) inline constexpr unsigned char upper_and_clear[2 * letter_block] = {
    0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF};

// Fast because it is one load of a mask and one masked store, with no loop whose end
// depends on the word.
inline void store_upper(char* out, const char* p, std::size_t n) {
  const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper_and_clear + letter_block - n));
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(bytes, keep));
}

// Fast because it takes no branch on the word's letters, where a test of each letter
// stops at the first that is no numeral's.
inline bool all_roman(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i roman = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('I')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('V'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('X')),
                                                  _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return _mm_movemask_epi8(roman) == 0xFFFF;
}
#else
inline std::size_t letter_run(const char* p) { return letter_run_scalar(p); }
inline bool all_roman(const char* p) { return all_roman_scalar(p); }
inline void store_upper(char* out, const char* p, std::size_t n) { store_upper_scalar(out, p, n); }
#endif

}  // namespace tq
