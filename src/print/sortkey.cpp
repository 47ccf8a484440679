/*
 * Turns an entry's text into a string of code points that compares in index order. Both kinds of
 * key decode the text one code point at a time and fold each through the same helper, and sort_key
 * also sets low marks where parts of the text meet. group_heading and sorts_before put the same
 * test to a key's first character, so entries under one heading stay together once sorted.
 */
#include "print/sortkey.h"

#include "common/utf8.h"
#include "words/latin.h"

namespace tq {

namespace {

bool dropped(char32_t cp) {
  if (cp < 0x80) return !((cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'));
  return (cp >= 0xA0 && cp <= 0xBF) || (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x2000 && cp <= 0x206F);
}

void append_folded(std::u32string& key, char32_t cp) {
  if (dropped(cp)) return;
  if (cp >= 'A' && cp <= 'Z') {
    key += cp - 'A' + 'a';
  } else if (cp >= 0xC0 && cp <= 0x17F) {
    // The base letters come as capitals and may be several: Æ gives A and E, added as a and e.
    for (const char base : latin_base(cp)) key += static_cast<char32_t>(base - 'A' + 'a');
  } else {
    key += cp;
  }
}

bool is_letter(char32_t c) { return c >= 'a' && c <= 'z'; }

// Words that a sub-entry's order passes over when they lead it.
constexpr std::string_view passed_over[] = {"a",   "an", "and", "as", "at", "by", "for",  "from",
                                            "in",  "of", "on",  "the", "to", "with"};

// Takes off one word at most: "in the lantern room" becomes "the lantern room". A text without a
// blank is returned whole, so "a" keeps a key.
std::string_view without_leading_small_word(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return text;
  std::string first;
  for (const char c : text.substr(0, blank)) first += static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  for (const std::string_view w : passed_over) {
    if (first == w) return text.substr(text.find_first_not_of(' ', blank));
  }
  return text;
}

bool is_blank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200B); }

// The marks a sort key holds between the parts of a text: below every letter and digit.
constexpr char32_t comma_mark = 1;
constexpr char32_t blank_mark = 2;

}  // namespace

std::u32string folded_key(std::string_view text) {
  std::u32string key;
  std::size_t at = 0;
  char32_t cp = 0;
  while (next_code_point(text, at, cp)) append_folded(key, cp);
  return key;
}

std::u32string sort_key(std::string_view text, SortOrder order, bool sub_entry) {
  if (sub_entry) text = without_leading_small_word(text);
  std::u32string key;
  char32_t mark = 0;  // the mark before the next letter or digit, if any
  bool comma_seen = false;
  std::size_t at = 0;
  char32_t cp = 0;
  while (next_code_point(text, at, cp)) {
    if (cp == ',' && !comma_seen) {
      comma_seen = true;
      // Replaces a blank's mark still waiting; a blank after the comma cannot replace this one.
      mark = comma_mark;
    } else if (order == SortOrder::word && is_blank(cp) && mark == 0) {
      mark = blank_mark;
    }
    const std::size_t before = key.size();
    append_folded(key, cp);
    // Only folding shows whether a character leaves anything, so the mark goes in afterwards:
    // "Morgan, J" reaches morganj, then gets its mark at 6.
    if (key.size() > before && mark != 0) {
      if (before > 0) key.insert(before, 1, mark);
      mark = 0;
    }
  }
  return key;
}

std::string group_heading(std::u32string_view key) {
  if (key.empty() || !is_letter(key[0])) return "#";
  return std::string(1, static_cast<char>(key[0] - 'a' + 'A'));
}

bool sorts_before(std::u32string_view a_key, std::string_view a_text, std::u32string_view b_key,
                  std::string_view b_text) {
  const bool a_lettered = !a_key.empty() && is_letter(a_key[0]);
  const bool b_lettered = !b_key.empty() && is_letter(b_key[0]);
  // Without this, Ω would sort after z, away from the digits that share its heading.
  if (a_lettered != b_lettered) return b_lettered;
  if (const int order = a_key.compare(b_key); order != 0) return order < 0;
  return a_text < b_text;
}

}  // namespace tq
