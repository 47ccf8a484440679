#include "words/latin.h"

#include <cstring>

#include "common/utf8.h"
#include "words/letterrun.h"

namespace tq {

namespace {

// The base letter of U+00C0 to U+00FF and of U+0100 to U+017F, in order: '+' for the
// letters that stand for two (below), '.' for the two signs among them.
constexpr std::string_view latin1_bases = "AAAAAA+CEEEEIIIIDNOOOOO.OUUUUY++AAAAAA+CEEEEIIIIDNOOOOO.OUUUUY+Y";
constexpr std::string_view extended_a_bases =
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII++JJKKKLLLLLLLLLLNNNNNNNNNOOOOOO++RRRRRRSSSSSSSS"
    "TTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
static_assert(latin1_bases.size() == 0x40 && extended_a_bases.size() == 0x80);
constexpr std::string_view capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string_view two_letters(char32_t cp) {
  switch (cp) {
    case 0xC6: case 0xE6: return "AE";
    case 0xDE: case 0xFE: return "TH";
    case 0xDF: return "SS";
    case 0x132: case 0x133: return "IJ";
    case 0x152: case 0x153: return "OE";
    default: return "";
  }
}

// Bytes that begin a character the end of the bytes cuts: a lead byte and fewer
// continuation bytes than it needs.
bool cut_character(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (len == 0 || lead > 0xF4 || rest.size() >= len) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// A letter at `at`, read as UTF-8; carriage returns before it passed over.
bool letter_at(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && bytes[at] == '\r') ++at;
  if (at >= bytes.size()) return false;
  if (is_letter(bytes[at])) return true;
  char32_t cp = 0;
  return next_code_point(bytes, at, cp) && !latin_base(cp).empty();
}

}  // namespace

std::string_view latin_base(char32_t cp) {
  char base = '.';
  if (cp >= 0xC0 && cp <= 0xFF) base = latin1_bases[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) base = extended_a_bases[cp - 0x100];
  if (base == '+') return two_letters(cp);
  if (base == '.') return {};
  return capitals.substr(static_cast<std::size_t>(base - 'A'), 1);
}

// A capital's small letter is the next code point, but where Latin-1 pairs them 32 apart
// and in the two stretches of Extended-A that pair them the other way round.
bool is_capital_letter(char32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z';
  if (cp >= 0xC0 && cp <= 0xDE) return cp != 0xD7;
  if (cp == 0x178) return true;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1;
  return cp >= 0x100 && cp <= 0x177 && cp != 0x138 && cp % 2 == 0;
}

char32_t in_case(char32_t cp, bool capital) {
  if (is_capital_letter(cp) == capital) return cp;
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z' ? cp ^ 0x20 : cp;
  switch (cp) {
    case 0x130: return 'i';
    case 0x131: return 'I';
    case 0xFF: return 0x178;
    case 0x178: return 0xFF;
    case 0xDF: case 0x138: case 0x149: case 0x17F: return cp;  // no capital of their own
    default: break;
  }
  if (latin_base(cp).empty()) return cp;
  if (cp <= 0xFE) return capital ? cp - 0x20 : cp + 0x20;
  return capital ? cp - 1 : cp + 1;
}

namespace {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string recased(std::string_view text, bool capital_first) {
  std::string out;
  std::size_t at = 0;
  char32_t cp = 0;
  for (std::size_t start = 0; at < text.size(); start = at) {
    if (!next_code_point(text, at, cp)) {
      out += text[at++];
    } else if (cp < 0x180) {
      append_utf8(out, in_case(cp, capital_first && start == 0));
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

// Written all in capitals (LORD), as a heading or a shout writes a word.
bool all_capitals(std::string_view text) {
  std::size_t at = 0;
  char32_t cp = 0;
  std::size_t letters = 0;
  while (next_code_point(text, at, cp)) {
    if (!is_capital_letter(cp)) return false;
    ++letters;
  }
  return letters > 1;
}

bool begins_capital(std::string_view text) {
  // Asked of every word of a text, most of which begin with an ASCII letter.
  if (!text.empty() && static_cast<unsigned char>(text.front()) < 0x80) return text.front() >= 'A' && text.front() <= 'Z';
  std::size_t at = 0;
  char32_t cp = 0;
  return next_code_point(text, at, cp) && is_capital_letter(cp);
}

namespace {

// The first byte at or after `from` that is not ASCII, or the end. Fast because it looks
// at eight bytes a step, and a text is mostly ASCII.
std::size_t next_high_byte(std::string_view text, std::size_t from) {
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  std::size_t i = from;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & high_bits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Whether ASCII bytes from..to end in a letter, carriage returns passed over as inside a
// word; `before` when they are all carriage returns.
bool ends_in_letter(std::string_view text, std::size_t from, std::size_t to, bool before) {
  while (to > from && text[to - 1] == '\r') --to;
  return to > from ? is_letter(text[to - 1]) : before;
}

}  // namespace

std::size_t read_latin_letters(std::span<char> bytes, bool more, LatinReading& reading) {
  const std::string_view text(bytes.data(), bytes.size());
  bool after_letter = false;  // carriage returns are passed over, as inside a word
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      const std::size_t high = next_high_byte(text, i);
      after_letter = ends_in_letter(text, i, high, after_letter);
      i = high;
      continue;
    }
    std::size_t at = i;
    char32_t cp = 0;
    if (next_code_point(text, at, cp)) {
      const std::string_view base = latin_base(cp);
      if (!base.empty()) {
        bytes[i] = base[0];
        bytes[i + 1] = base.size() > 1 ? base[1] : '\r';
      }
      after_letter = !base.empty();
      i = at;
      continue;
    }
    // A character, or the letter after a byte that is not UTF-8, may come with the next bytes.
    if (more && (cut_character(text.substr(i)) || i + 1 == text.size())) return text.size() - i;
    if (after_letter || letter_at(text, i + 1)) ++reading.cut_words;
    after_letter = false;
    ++i;
  }
  return 0;
}

std::string cut_words_warning(std::string_view source, std::uint64_t cut_words) {
  return std::string(source) + " is not UTF-8: " + std::to_string(cut_words) +
         (cut_words == 1 ? " word is" : " words are") +
         " cut where a byte of another encoding stands in it; convert the text to UTF-8 as the guide's "
         "recipe \"A text in another encoding\" does, and index it again";
}

}  // namespace tq
