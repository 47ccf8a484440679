#pragma once
// The pages of the words and phrases a terms file names, and how the text writes its
// words, found in one reading of the text: the text as an input of the printed index.
//
// Memory: for each reader of the text (words/textwords.h), a few bytes for each page of
// each word and phrase asked for, and for each word whose spelling is asked for its
// first spellings; nothing that grows with the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/settings.h"
#include "platform/sourcefile.h"
#include "print/pages.h"
#include "words/textwords.h"
#include "words/wordtable.h"

namespace tq {

class TextPages {
 public:
  // Before the reading: an index word, whose pages and spelling are wanted; a phrase,
  // its words as the index forms them with a blank between them.
  void want_word(const std::string& word);
  void want_phrase(const std::string& words);
  // The spelling of every indexed word (when every word of the text is an entry).
  void want_every_spelling() { every_spelling_ = true; }

  // On as many threads as text_parts gives for jobs (words/textwords.h).
  void read(SourceFile& source, std::string_view name, const RunSettings& s, unsigned jobs);

  // After it: the pages, none for what the text does not have.
  const EntryPages& word_pages(const std::string& word) const;
  const EntryPages& phrase_pages(const std::string& words) const;
  // The word as the text writes it: capitalised when most of its uses that do not begin
  // a sentence are, as written when it has capitals within (McDonald), else in small
  // letters; its accents as written. "" for a word the text does not have.
  std::string spelled(const std::string& word) const;
  std::uint64_t cut_words() const { return reading_.cut_words; }

 private:
  struct Spelling {
    std::uint64_t open = 0;     // uses that do not begin a sentence
    std::uint64_t capital = 0;  // of them, capitalised
    std::string capital_form;   // the first of each
    std::string small_form;
    std::string any_form;
    void join(const Spelling& later);
  };
  struct Found {
    std::vector<std::uint16_t> pagenos;  // in the text's order, none twice in a row
    EntryPages pages;
    Spelling spelling;  // of a word
    void join(const Found& later);
  };
  struct Slot {  // what a word of the text may be
    int word = -1;                 // the wanted word's place in words_
    std::vector<int> phrase_ends;  // the phrases it may be the last word of
  };
  class Part;  // what one reader of the text finds

  WordTable<Slot> slots_;
  std::vector<Found> words_;
  std::vector<std::vector<std::string>> phrase_words_;
  std::vector<Found> phrases_;
  std::unordered_map<std::string, int> phrase_at_;
  WordTable<Spelling> spellings_;
  bool every_spelling_ = false;
  std::size_t longest_ = 1;  // words of the longest phrase
  LatinReading reading_;
};

}  // namespace tq
