#pragma once
// Every word of a text in turn, as the scan forms it and on the page the scan files it
// on, with what the index drops of it: how the text writes it, whether it begins a
// sentence, what stands between it and the word before. For the readers of a text that
// want its words in order (phrases, names, suggested entries) rather than its index.
#include <cstdint>
#include <functional>
#include <span>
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

// A reader of a text's words that can be split: one part for each range of an ordinary
// file, each reading its range's words apart, joined after in the text's order. A part
// begins its range knowing nothing of the text before it, so the first words it reads
// are a lead-in; once they have settled it, it takes its own words as a reading of the
// whole text would, and past its range's end it takes the next part's lead-in.
class WordPart {
 public:
  virtual ~WordPart() = default;
  // A word of the part's own, in turn.
  virtual void take(const TextWord& w) = 0;
  // A word of its lead-in, the n-th; true when whatever came before the range, the
  // reader's state after it is what a reading of the whole text would have there.
  virtual bool lead_in(const TextWord& w, std::uint64_t n) = 0;
};

// How many parts read_text_words splits the source into: one for a pipe, a short text,
// pages of lines out of the ranges' reach or a system without threads; else as many
// as tqbook's workers for it, at most jobs (words/textranges.h).
unsigned text_parts(const SourceFile& source, const RunSettings& s, unsigned jobs);

// Each word of the source to the parts, in order: with one part, all of its words to
// it; with more, each range of the text to a part of its own, read by a thread of its
// own. At the end reading tells what its bytes that are not UTF-8 cut. The page rule
// and the word rule are the scan's: a form feed or a full page of lines ends a page, a
// Ctrl-Z the text; a word is letters, hyphens and apostrophes, its Latin letters read
// as their base letters. A read error ends the run with a message naming the source
// as given.
void read_text_words(SourceFile& source, std::string_view name, const RunSettings& s,
                     std::span<WordPart* const> parts, LatinReading& reading);

// The threads that join the parts' findings: a join is short, and on a busy machine each
// thread more is one more to wait for before the joins are done.
constexpr std::size_t joining_threads = 4;

// The parts' findings joined in the text's order, all in the first part's at the end:
// join(earlier, later) puts the later part's after the earlier's. Pairs of them are
// joined at once, up to joining_threads at a time.
void join_parts(std::size_t parts, const std::function<void(std::size_t earlier, std::size_t later)>& join);

// The words of a piece of text, as read_text_words gives them from page 1 (for a
// terms file's phrases).
void read_piece_words(std::string_view text, const std::function<void(const TextWord&)>& each);

}  // namespace tq
