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
    for (const char base : latin_base(cp)) key += static_cast<char32_t>(base - 'A' + 'a');
  } else {
    key += cp;
  }
}

bool is_letter(char32_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::u32string sort_key(std::string_view text) {
  std::u32string key;
  std::size_t at = 0;
  char32_t cp = 0;
  while (next_code_point(text, at, cp)) append_folded(key, cp);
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
  if (a_lettered != b_lettered) return b_lettered;
  if (a_key != b_key) return a_key < b_key;
  return a_text < b_text;
}

}  // namespace tq
