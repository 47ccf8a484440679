#pragma once
// The terms file (--terms FILE): the entries a writer chooses, one a line, in UTF-8.
//
//   ledger                                  a word of the index on its own
//   Ships and boats: SHIP SHIPS BOAT BOATS  an entry in the writer's spelling, with the
//                                           pages of all the words after the colon
//   Injun Joe: "Injun Joe"                  a phrase of the text
//   Tom in the cave: TOM & CAVE             only the pages with both
//   Café: CAFE
//   Lighthouse: LIGHTHOUSE                  a main entry ...
//     keeper: KEEPER KEEPERS                ... indented, its sub-entries ...
//       log: LOG                            ... and indented deeper, theirs
//   Navigation:                             an entry with no pages of its own
//     lamps: LAMP LANTERN
//   Vessels; see Ships and boats            cross-references after semicolons
//   Harbour: HARBOUR; see also Ships and boats; see also Lighthouse, keeper
//   # a comment
//
// After a colon come the items whose pages the entry has: words of letters A to Z in
// any case, as the index has them (only their first 20 count), and double-quoted
// phrases of the text (with --text), which are found where their words follow one
// another in it, whatever stands between them, a possessive 's on the last included.
// Items parted by blanks are alternatives: the entry has the pages of any of them.
// Items joined by " & " count together: only the pages that all of them are on. A
// backslash takes the character after it as it is, for a colon, a semicolon, a #, a
// double quote or a backslash in an entry's text. Blank lines are skipped. Lines that
// give the same entry's text under the same entry above are one entry. Everything is
// held in memory.
//
// A line's level is its indentation (its leading blanks and tabs, compared as they are
// written): none for a main entry; under a main entry, the first indented line sets the
// sub-entries' indentation, and under a sub-entry a longer one that begins with it sets
// its sub-entries'. Three levels at most.
//
// A reference names an entry by its text, or else as the index orders it (case, accents
// and punctuation ignored); "Main, sub" names a sub-entry (and "Main, sub, subsub" one
// level deeper). The checks that the file alone decides are made here: a reference must
// name an entry, not its own, and entries with no pages of their own (no words, no
// sub-entries) must not refer round in a circle.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "print/model.h"

namespace tq {

// The deepest level of an index: main entries, sub-entries and theirs.
inline constexpr std::size_t max_levels = 3;

// An item whose pages an entry prints: a word of the index, or a phrase of the text.
struct TermWord {
  std::string word;    // as the index has it; a phrase: its words so, a blank between them
  bool alone = false;  // a word on its own: --fold gives it its forms' pages too
  std::size_t line = 0;
  bool phrase = false;
  bool with_next = false;  // joined to the next item by &: only the pages both are on
  std::string written = {};  // a phrase as the file writes it, for messages
};

struct TermRef {
  bool also = false;   // see also; else see
  std::string target;  // the entry's text as written
  std::size_t line = 0;
  // The entry it names: the place of its main entry among the main entries, then of its
  // sub-entry among that entry's, and so on.
  std::vector<std::size_t> to;
};

struct Term {
  std::string text;  // as printed
  std::size_t line = 0;  // the first line that gives it
  std::vector<TermWord> words;
  std::vector<TermRef> refs;
  std::vector<Term> subs;  // none at the deepest level
};

// The main entries in the order of the file. Every line that cannot be read, and every
// reference that fails the checks above, is reported to `report` as a sentence naming the
// file and the line ("terms.txt:4: ..."), in the order of the lines; then, when there is
// any, a failure ends the program.
std::vector<Term> read_terms(std::string_view text, std::string_view name, const TextSink& report);

}  // namespace tq
