// The block steps of the scan against their plain loops, on bytes of every class.
#include "words/letterrun.h"

#include "words/blockmasks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tq {
namespace {

TEST(LetterRun, BlockStepsMatchThePlainLoops) {
  // Letters of both cases, the bytes next to them ('@', '[', '`', '{'), bytes above 127
  // that are letters with the case bit set or cleared, NUL and the others.
  const std::string bytes = std::string("AZaz@[`{-'\x00\x01 \xc1\xe1\xda\xfa\x80\xff", 19);
  std::uint64_t seed = 16;
  for (int i = 0; i < 50000; ++i) {
    std::array<char, 64 + letter_block> text{};  // zeros after: the chunk's slack
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const std::size_t letters = (seed >> 40) % 48;  // runs shorter and longer than a block
    for (std::size_t k = 0; k < letters; ++k) text[k] = static_cast<char>("AbyZmQ"[(seed >> (k % 50)) % 6]);
    text[letters] = bytes[(seed >> 20) % bytes.size()];
    for (std::size_t k = letters + 1; k < 64; ++k) text[k] = bytes[(seed >> (k % 60)) % bytes.size()];
    const std::size_t n = letter_run(text.data());
    ASSERT_EQ(n, letter_run_scalar(text.data())) << i;
    if (n > letter_block) continue;
    std::array<char, letter_block> fast;
    std::array<char, letter_block> plain;
    fast.fill('#');
    plain.fill('#');
    store_upper(fast.data(), text.data(), n);
    store_upper_scalar(plain.data(), text.data(), n);
    ASSERT_EQ(fast, plain) << i;
  }
  for (int c = 0; c < 256; ++c) {
    const char run[letter_block + 1] = {static_cast<char>(c)};
    EXPECT_EQ(letter_run(run), (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1u : 0u) << c;
  }
}

TEST(LetterRun, RomanNumeralTestMatchesThePlainLoop) {
  const std::string bytes = std::string("IVXivxMCA\x00\xc9", 11);
  std::uint64_t seed = 3;
  for (int i = 0; i < 20000; ++i) {
    std::array<char, letter_block> word{};
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const std::size_t len = (seed >> 50) % (letter_block + 1);
    for (std::size_t k = 0; k < len; ++k) word[k] = bytes[(seed >> (k * 3 % 60)) % (k < len / 2 ? 3 : bytes.size())];
    ASSERT_EQ(all_roman(word.data()), all_roman_scalar(word.data())) << i;
  }
  EXPECT_TRUE(all_roman("XIV\0\0\0\0\0\0\0\0\0\0\0\0"));
  EXPECT_FALSE(all_roman("XIVI\0\0\0\0\0\0\0\0\0\0\0x"));
}

TEST(BlockMasks, SameBitsAsThePlainLoop) {
  // Every byte value at every place of the block, among bytes of the classes it borders.
  for (int c = 0; c < 256; ++c) {
    for (std::size_t at = 0; at < mask_block; ++at) {
      std::array<char, mask_block> block;
      constexpr std::string_view around = "aZ-'\r\n\fiVx @";
      for (std::size_t k = 0; k < mask_block; ++k) block[k] = around[(k * 7 + static_cast<std::size_t>(c)) % around.size()];
      block[at] = static_cast<char>(c);
      for (const bool newlines : {false, true}) {
        ASSERT_EQ(block_masks(block.data(), newlines), block_masks_scalar(block.data(), newlines))
            << c << " at " << at;
      }
    }
  }
  std::array<char, mask_block> block{};
  std::string_view("Ab-'\r\n\fiV").copy(block.data(), 9);
  const BlockMasks m = block_masks_scalar(block.data(), true);
  EXPECT_EQ(m.letters, 0b110000011u);
  EXPECT_EQ(m.joined, 0b110011111u);
  EXPECT_EQ(m.apostrophes, 0b1000u);
  EXPECT_EQ(m.numerals, 0b110000000u);
  EXPECT_EQ(m.pages, 0b1100000u);
  EXPECT_EQ(block_masks_scalar(block.data(), false).pages, 0b1000000u);
}

}  // namespace
}  // namespace tq
