#pragma once
// Latin letters written in UTF-8, as a text's words read them: each letter of Latin-1
// Supplement and Latin Extended-A (U+00C0 to U+017F, but for the signs × and ÷) is its
// base letter, or two for the few that stand for two (Æ AE, Œ OE, ß SS, Þ TH, Ĳ IJ).
// Every such letter is two bytes in UTF-8 and its base one or two, so a text can be
// read so in place, without moving a byte: what a letter leaves over is a carriage
// return, which the scan passes over inside a word as it does everywhere.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tq {

// The base letters of a code point, in capitals; empty when it is no such letter.
std::string_view latin_base(char32_t cp);

// Whether a letter (ASCII or one of those above) is a capital, and it in a case.
bool is_capital_letter(char32_t cp);
char32_t in_case(char32_t cp, bool capital);
// UTF-8 text with its first letter a capital or not, the rest small.
std::string recased(std::string_view text, bool capital_first);
// Written all in capitals, two letters or more (LORD), as a heading or a shout writes it.
bool all_capitals(std::string_view text);
// The first letter of UTF-8 text is a capital.
bool begins_capital(std::string_view text);

// What reading a text's bytes so found of the ones that are not UTF-8.
struct LatinReading {
  std::uint64_t cut_words = 0;  // bytes that are not UTF-8 and touch a letter: each cuts a word
};

// Writes each UTF-8 Latin letter of bytes as its base letters (a carriage return after a
// single one), and counts into reading the bytes that are not UTF-8 beside a letter.
// Every other byte stays as it is: ASCII, other UTF-8 characters, the bytes of a text
// in another encoding. more: the text goes on after these bytes. Then the few bytes at
// the end that may begin a character or a word cut there are left as they are and their
// number is returned: give them again at the front of the next bytes. The first byte
// must not follow a letter.
std::size_t read_latin_letters(std::span<char> bytes, bool more, LatinReading& reading);

// The one warning for a text that is not UTF-8 (cut_words > 0), without the program's
// name: how many words its other bytes cut and how to convert it.
std::string cut_words_warning(std::string_view source, std::uint64_t cut_words);

}  // namespace tq
