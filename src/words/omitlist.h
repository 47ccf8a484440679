#pragma once
// The omit list: the words of "TALQUILL.OMT" that are never indexed, kept in byte
// order, and the table of their keys in which the scan looks up every word it completes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textreader.h"

namespace tq {

inline constexpr char omit_file_name[] = "TALQUILL.OMT";
constexpr int article_max = 125;    // entries the list holds
constexpr int article_chars = 10;   // characters of one entry, without its NUL

// An entry, or a word looked up, as two numbers: its first 16 bytes, zero-filled, as
// the machine loads them.
struct OmitKey {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  bool operator==(const OmitKey&) const = default;
};

// The scanner's table of the keys: open addressing in eight times as many slots as the
// list has entries, so that a spread can be found that puts most keys at their own slot.
constexpr std::size_t omit_slots = 1024;
static_assert(omit_slots >= 8 * article_max);

struct OmitList {
  std::array<std::array<char, article_chars + 1>, article_max> article{};  // in byte order
  int artc_count = 0;
  // The entries' keys, each at or after its slot; zero: none.
  std::array<OmitKey, omit_slots> table{};
  std::size_t table_reach = 0;               // slots after its own that a key may be in
  std::uint64_t spread = 0;                  // the multiplier that gives each key its slot
};

// Loads "TALQUILL.OMT" from the current directory. Ends the run when the file cannot be
// opened, or when it holds an entry too long or more entries than the list has room for.
void setup_articles(OmitList& list);

// Loads the list from an open omit file; the same checks as setup_articles.
void load_articles(OmitList& list, TextReader& omtfile);

// Why an omit file cannot be used, for a caller that words its own message.
struct OmitFault {
  enum class Kind { none, long_word, too_many, read_error } kind = Kind::none;
  std::string word;  // the long word's first bytes, "..." after them when cut
  long entries = 0;  // how many the file holds, when too many
};

// The same as load_articles, the fault handed back rather than thrown.
OmitFault read_articles(OmitList& list, TextReader& omtfile);

// An entry of an omit file that no word can match, since the scan forms its words of
// capitals A to Z alone: one with a small letter, an apostrophe, a digit or any other
// character. text: the file as read (its carriage returns dropped, up to any Ctrl-Z);
// line: counted by its line feeds.
struct DeadEntry {
  std::size_t line = 0;
  std::string entry;
};
std::vector<DeadEntry> dead_entries(std::string_view text);

// Where a key is looked for first in the table: a multiply spreads every byte of the
// key over the top bits, the ten of them that name a slot.
static_assert(omit_slots == 1024);
inline std::size_t omit_slot(const OmitKey& key, std::uint64_t spread) {
  const std::uint64_t mixed = (key.hi ^ (key.lo * 0x9e3779b97f4a7c15)) * spread;
  return static_cast<std::size_t>(mixed >> 54);
}

// True when the word whose first 16 bytes (its letters and then zeros) make the key
// equals an entry of the list. A word longer than any entry has a key that no entry
// has, as its 11th byte is not zero. Fast because the key is two numbers and the slots
// compared are the same few for every word of the run: a key's own slot and the next
// table_reach, with no branch on where the search ends, where a binary search of the
// list (isarticle, its plain twin in omitlist_plain.h) takes up to seven probes that
// each wait for the one before and mispredict about every other time. A word's key is
// never zero, an empty slot's.
inline bool omit_key_listed(const OmitList& list, const OmitKey& key) {
  const std::size_t first = omit_slot(key, list.spread);
  const OmitKey& own = list.table[first];
  bool found = (own.hi == key.hi) & (own.lo == key.lo);
  for (std::size_t reach = 1; reach <= list.table_reach; ++reach) {
    const OmitKey& slot = list.table[(first + reach) % omit_slots];
    found |= (slot.hi == key.hi) & (slot.lo == key.lo);
  }
  return found;
}

// The same for a word given as its letters followed by zeros to at least omit_word_room
// bytes: 1 when it is listed, else 0.
constexpr std::size_t omit_word_room = 16;
int omit_listed(const OmitList& list, const char* padded_word);

}  // namespace tq
