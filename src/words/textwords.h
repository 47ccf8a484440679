#pragma once
// Every word of a text in turn, as the scan forms it and on the page the scan files it
// on, with what the index drops of it: how the text writes it, whether it begins a
// sentence, what stands between it and the word before. For the readers of a text that
// want its words in order (phrases, names, suggested entries) rather than its index.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "platform/sourcefile.h"
#include "words/latin.h"

namespace tq {

struct TextWord {
  std::string_view word;     // capitals, contraction cut, at most its first 20 letters
  bool indexed = false;      // the index files it: more than two letters, not a numeral
  bool possessive = false;   // it ends in 's: the word less its S is the one it belongs to
  std::string_view written;  // its letters as the text writes them (UTF-8), cut as word is
  std::uint16_t pageno = 1;  // the page the scan files it on
  bool sentence_start = false;  // the text's start, a blank line or . ! ? comes before it
  bool follows_closely = false; // only blanks and at most one line end since the word before
};

// Each word of the source to each, in order; at the end reading tells what its bytes
// that are not UTF-8 cut. The page rule and the word rule are the scan's: a form feed or
// a full page of lines ends a page, a Ctrl-Z the text; a word is letters, hyphens and
// apostrophes, its Latin letters read as their base letters. A read error ends the
// run with a message naming the source as given.
void read_text_words(SourceFile& source, std::string_view name, const RunSettings& s,
                     const std::function<void(const TextWord&)>& each, LatinReading& reading);

// The words of a piece of text, as read_text_words gives them from page 1 (for a
// terms file's phrases).
void read_piece_words(std::string_view text, const std::function<void(const TextWord&)>& each);

}  // namespace tq
