#pragma once
// The order of a book's index, as the Chicago Manual of Style has it: letter by letter
// up to the first comma (Morgan, Joseph before Morgana), or word by word (New York
// before newt), with case and accents ignored.
//
// An entry's folded key is its text with every letter folded to its small unaccented form
// (A and a as a, the accented letters of Latin-1 and Latin Extended-A as their base
// letter, æ as ae, œ as oe, ß as ss, þ as th, ĳ as ij), combining accents (U+0300 to
// U+036F) dropped, and everything else that is not a letter or a digit dropped too:
// blanks, hyphens, apostrophes and ASCII punctuation, the signs U+00A0 to U+00BF, × and
// ÷, and general punctuation (U+2000 to U+206F: dashes, curly quotes, special spaces).
// Any other character is kept as it is.
//
// Its sort key is the folded key with a mark where the text's first comma is, that sorts
// before every letter and digit, and in word order one more, that sorts after the comma's
// and before every letter and digit, for each run of blanks between words. A sub-entry's
// key leaves out a leading a, an, and, as, at, by, for, from, in, of, on, the, to or with.
// Keys compare character by character by code point, so digits come before letters, and
// other scripts after z.
//
// Entries whose key begins with a letter a to z are grouped under that letter in capitals;
// all others (a digit, another script, an empty key) come first, under "#". Entries with
// one key are ordered by their text, byte by byte.
#include <string>
#include <string_view>

namespace tq {

enum class SortOrder { letter, word };

// The names --sort takes, in the order of SortOrder.
inline constexpr std::string_view sort_order_names[] = {"letter", "word"};

// text: well-formed UTF-8.
std::u32string folded_key(std::string_view text);
std::u32string sort_key(std::string_view text, SortOrder order = SortOrder::letter, bool sub_entry = false);

// "A" to "Z", or "#".
std::string group_heading(std::u32string_view key);

// True when a comes before b in the index.
bool sorts_before(std::u32string_view a_key, std::string_view a_text, std::u32string_view b_key,
                  std::string_view b_text);

}  // namespace tq
