#pragma once
// The terms file (--terms FILE): the entries a writer chooses, one a line, in UTF-8.
//
//   ledger                                  a word of the index on its own
//   Ships and boats: SHIP SHIPS BOAT BOATS  an entry in the writer's spelling, with the
//                                           pages of all the words after the colon
//   Injun Joe: "Injun Joe"                  a phrase of the text
//   Café: CAFE
//   Lighthouse: LIGHTHOUSE                  a main entry ...
//     keeper: KEEPER KEEPERS                ... and, indented, its sub-entries
//   Navigation:                             an entry with no pages of its own
//     lamps: LAMP LANTERN
//   Vessels; see Ships and boats            cross-references after semicolons
//   Harbour: HARBOUR; see also Ships and boats; see also Quay
//   Tom and the cave: TOM & CAVE "Injun Joe" & CAVE   pages with both of a pair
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
// give the same main entry's text are one entry, and so are a main entry's sub-entries
// of the same text. Everything is held in memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// An item whose pages an entry prints: a word of the index, or a phrase of the text.
struct TermWord {
  std::string word;    // as the index has it; a phrase: its words so, a blank between them
  bool alone = false;  // a word on its own: --fold gives it its forms' pages too
  std::size_t line = 0;
  bool phrase = false;
  bool with_next = false;  // joined to the next item by &: only the pages both are on
};

struct TermRef {
  bool also = false;   // see also; else see
  std::string target;  // the entry's text as written
  std::size_t line = 0;
};

struct Term {
  std::string text;  // as printed
  std::size_t line = 0;  // the first line that gives it
  std::vector<TermWord> words;
  std::vector<TermRef> refs;
  std::vector<Term> subs;  // none for a sub-entry
};

// The main entries in the order of the file. A line that cannot be read ends the program
// with a message naming the file and the line.
std::vector<Term> read_terms(std::string_view text, std::string_view name);

}  // namespace tq
