#pragma once
// The omit list: the words of "TALQUILL.OMT" that are never indexed, sorted so that
// each lookup is a binary search.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/textreader.h"

namespace tq {

inline constexpr char omit_file_name[] = "TALQUILL.OMT";
constexpr int article_max = 125;    // entries the list holds
constexpr int article_chars = 10;   // characters of one entry, without its NUL

// An entry as one 16-byte value: its bytes, zero-filled, and its length plus one in the
// last byte, so that no entry's key is all zeros, which marks a free slot.
struct OmitKey {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  bool operator==(const OmitKey&) const = default;
};
constexpr std::size_t omit_slots = 256;  // a power of two, at least twice article_max

struct OmitList {
  std::array<std::array<char, article_chars + 1>, article_max> article{};
  int artc_count = 0;
  // The entries again, in an open-addressing hash table: a lookup is then one or two
  // probes in place of a binary search's seven string compares.
  std::array<OmitKey, omit_slots> index{};
};

// Loads "TALQUILL.OMT" from the current directory. Ends the run when the file cannot be
// opened, or when it holds an entry too long or more entries than the list has room for.
void setup_articles(OmitList& list);

// Loads the list from an open omit file; the same checks as setup_articles.
void load_articles(OmitList& list, TextReader& omtfile);

// 1 when the word equals an entry of the list, else 0.
int isarticle(const OmitList& list, const char* string);
int isarticle(const OmitList& list, const OmitKey& key);

OmitKey omit_key(std::string_view word);  // word: at most article_chars bytes

// The key of a word of at most article_chars bytes in a buffer of at least 16 that
// holds zeros after the word: made with copies of fixed length, which cost no call.
// The length goes in by arithmetic, not by a byte stored and read back within a word,
// which stalls the read.
inline OmitKey omit_key_padded(const char* padded, std::size_t len) {
  constexpr int last_byte = std::endian::native == std::endian::little ? 56 : 0;
  OmitKey key;
  std::memcpy(&key.lo, padded, sizeof key.lo);
  std::memcpy(&key.hi, padded + sizeof key.lo, sizeof key.hi);
  key.hi |= static_cast<std::uint64_t>(len + 1) << last_byte;
  return key;
}

}  // namespace tq
