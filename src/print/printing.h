#pragma once
// Printing an index: the index files' words as entries, or the entries of a terms file.
// Both write through one writer of the chosen format, a letter group at a time.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/helpers.h"
#include "indexfile/merge.h"
#include "print/model.h"
#include "print/omit_list.h"
#include "print/pages.h"
#include "print/sortkey.h"
#include "print/terms.h"
#include "print/textpages.h"

namespace tq {

enum class LetterCase { lower, capital, upper };

// The threads that print an index's entries at once.
struct PrintThreads {
  Helpers* helpers = nullptr;                       // none: the calling thread alone
  std::size_t batch_bytes = std::size_t{16} << 10;  // index lines that a thread prints at a time
};

struct PrintSettings {
  Format format = Format::text;
  bool standalone = false;
  RangeRules ranges;
  LetterCase letter_case = LetterCase::lower;  // of the index's own words
  bool headings = true;
  bool fold = false;
  SortOrder order = SortOrder::letter;  // of the terms file's entries
  std::size_t max_locators = 12;        // pages and ranges of a terms entry before a warning; 0: any
  bool spell_as_text = false;  // an index word printed as the text writes it (textpages.h)
  PrintThreads threads;        // of print_index
};

// Every word of the inputs (their runs found) that the omit list leaves, in the index's
// order as it is merged, each the moment it comes: the memory does not grow with the
// index. With fold, a word's forms are printed under it (fold.h). With the text, and
// settings.spell_as_text, each word is printed as the text writes it. When no word is
// left to print, a failure, and nothing is written.
void print_index(std::span<MergeInput> inputs, const PrintSettings& settings, const OmittedWords& omit,
                 const TextPages* text, const TextSink& out);

// The entries of a terms file, in a book's order (sortkey.h). Each word, entry and
// cross-reference that gives nothing to print is reported to `report` as a sentence
// ("terms:4: ..."), by the line of the file that names it, before the index is written;
// the rest is printed, and an entry with more than settings.max_locators pages and ranges
// and no sub-entries is reported as it is written. When no entry is left to print, a
// failure, and nothing is written. The pages of words are the index files', or without
// them the text's; phrases are the text's, and without a text (nullptr) each is an error.
void print_terms(std::span<MergeInput> inputs, const std::vector<Term>& terms, std::string_view terms_name,
                 const TextPages* text, const PrintSettings& settings, const OmittedWords& omit, const TextSink& out,
                 const TextSink& report);

// Sends entries to the writer, with a group before each new heading when there are
// headings.
class GroupedEntries {
 public:
  // current: the heading of the entries before, when there were any.
  GroupedEntries(IndexWriter& writer, bool headings, std::string current = {})
      : writer_(writer), headings_(headings), current_(std::move(current)) {}
  void add(std::string_view heading, const Entry& e);

 private:
  IndexWriter& writer_;
  bool headings_;
  std::string current_;
};

}  // namespace tq
