/*
 * Finds the pages and spellings of wanted words and phrases in one reading of a text. The wants
 * come first: each gets a number, filed in a table under the word that can complete it. Each
 * reader then has a Part, which looks words up in that table and keeps findings of its own. The
 * parts are joined in text order into the first, whose findings move back here and have their
 * pages sorted for the lookups.
 */
#include "print/textpages.h"

#include <algorithm>
#include <memory>

#include "common/pagestr.h"
#include "common/utf8.h"
#include "words/latin.h"

namespace tq {

namespace {

void add_page(std::vector<std::uint16_t>& pagenos, std::uint16_t pageno) {
  // Looks at the last page alone, so 3, 4, 3 stays as it is; entry_pages drops such later repeats.
  if (pagenos.empty() || pagenos.back() != pageno) pagenos.push_back(pageno);
}

// The pages in the index's order, by page string, each once; a page that needs more than
// four characters is the overflow mark.
EntryPages entry_pages(const std::vector<std::uint16_t>& pagenos) {
  std::vector<std::pair<PageStr, std::uint16_t>> sorted;
  sorted.reserve(pagenos.size());
  for (const std::uint16_t p : pagenos) sorted.emplace_back(format_page(p), p);
  std::sort(sorted.begin(), sorted.end());
  EntryPages out;
  for (const auto& [str, pageno] : sorted) {
    const EntryPage page = str == PageStr{'*', '*', '*', '*', '\0'} ? EntryPage{0, true}
                                                                      : EntryPage{shown_page(pageno), false};
    // Equal pages stand together after the sort, and so do all overflowing ones, which share one
    // string and shrink to a single mark.
    if (out.empty() || !(out.back() == page)) out.push_back(page);
  }
  return out;
}

// The lookups return references, so their empty answer has to outlive the call.
const EntryPages no_pages;

template <typename Spelling>
void spell(const TextWord& w, Spelling& sp) {
  // Taken even at a sentence's start, where a capital proves nothing: it serves a word that has no
  // other use.
  if (sp.any_form.empty()) sp.any_form = w.written;
  if (w.sentence_start) return;
  ++sp.open;
  if (begins_capital(w.written)) {
    ++sp.capital;
    if (sp.capital_form.empty()) sp.capital_form = w.written;
  } else if (sp.small_form.empty()) {
    sp.small_form = w.written;
  }
}

}  // namespace

void TextPages::want_word(const std::string& word) {
  Slot& slot = slots_.at(word);
  // A slot may exist already for a phrase's last word, with word still -1; a word wanted twice
  // keeps its first number.
  if (slot.word >= 0) return;
  slot.word = static_cast<int>(words_.size());
  words_.emplace_back();
}

void TextPages::want_phrase(const std::string& words) {
  if (phrase_at_.contains(words)) return;
  std::vector<std::string> split;
  // "DUKE OF YORK" has blanks at 4 and 7 and size 12, so at goes 0, 5, 8 and then 13, which ends
  // the loop.
  for (std::size_t at = 0; at <= words.size();) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    split.push_back(words.substr(at, end - at));
    at = end + 1;
  }
  const int id = static_cast<int>(phrases_.size());
  phrase_at_.emplace(words, id);
  // Filed under the last word only, so a phrase is tested just when that word is read.
  slots_.at(split.back()).phrase_ends.push_back(id);
  longest_ = std::max(longest_, split.size());
  phrase_words_.push_back(std::move(split));
  phrases_.emplace_back();
}

// The pages and spellings of the words asked for, in the words one reader takes.
class TextPages::Part final : public WordPart {
 public:
  // Sized from what was asked for, so every want must come before the reading.
  explicit Part(const TextPages& asked)
      : words_(asked.words_.size()), phrases_(asked.phrases_.size()), asked_(&asked), recent_(asked.longest_) {}

  void take(const TextWord& w) override;
  void join(const Part& later);
  // Settled once the words before the next are as many as the longest phrase's but one.
  bool lead_in(const TextWord& w, std::uint64_t n) override {
    // Only remembered, with no page or spelling noted; a phrase begun in these words is found when
    // its last word reaches take.
    remember(w);
    return n + 1 >= recent_.size();
  }

  std::vector<Found> words_;
  std::vector<Found> phrases_;
  WordTable<Spelling> spellings_;

 private:
  struct Recent {
    std::string word;
    std::uint16_t pageno;
  };
  void remember(const TextWord& w);
  void match_phrases(const Slot& slot, const TextWord& w);

  const TextPages* asked_;
  std::vector<Recent> recent_;  // the last words read, a ring as long as the longest phrase
  std::size_t next_ = 0;        // where the next word goes in it
  std::uint64_t seen_ = 0;      // words read
};

void TextPages::read(SourceFile& source, std::string_view name, const RunSettings& s, unsigned jobs) {
  std::vector<std::unique_ptr<Part>> parts;
  std::vector<WordPart*> readers;
  for (unsigned n = text_parts(source, s, jobs); parts.size() < n;) {
    parts.push_back(std::make_unique<Part>(*this));
    readers.push_back(parts.back().get());
  }
  read_text_words(source, name, s, readers, reading_);
  // The order matters: first spellings and runs of equal pages come out right only when later
  // findings are added to earlier ones.
  join_parts(parts.size(), [&parts](std::size_t earlier, std::size_t later) {
    parts[earlier]->join(*parts[later]);
    parts[later].reset();
  });
  words_ = std::move(parts[0]->words_);
  phrases_ = std::move(parts[0]->phrases_);
  spellings_ = std::move(parts[0]->spellings_);
  for (Found& f : words_) f.pages = entry_pages(f.pagenos);
  for (Found& f : phrases_) f.pages = entry_pages(f.pagenos);
}

// The later part's findings after this one's.
void TextPages::Part::join(const Part& later) {
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i].join(later.words_[i]);
  for (std::size_t i = 0; i < phrases_.size(); ++i) phrases_[i].join(later.phrases_[i]);
  // Words and phrases share their numbers across parts, but each part fills this table in its own
  // order, so it is joined by word.
  for (std::size_t i = 0; i < later.spellings_.size(); ++i) {
    spellings_.at(later.spellings_.word(i)).join(later.spellings_.value(i));
  }
}

void TextPages::Spelling::join(const Spelling& later) {
  open += later.open;
  capital += later.capital;
  if (capital_form.empty()) capital_form = later.capital_form;
  if (small_form.empty()) small_form = later.small_form;
  if (any_form.empty()) any_form = later.any_form;
}

void TextPages::Found::join(const Found& later) {
  // Through add_page, so 1, 2 joined with 2, 3 gives 1, 2, 3.
  for (const std::uint16_t p : later.pagenos) add_page(pagenos, p);
  spelling.join(later.spelling);
}

void TextPages::Part::remember(const TextWord& w) {
  Recent& r = recent_[next_];
  r.word.assign(w.word);
  r.pageno = w.pageno;
  next_ = (next_ + 1) % recent_.size();
  ++seen_;
}

void TextPages::Part::take(const TextWord& w) {
  // Must come before match_phrases, which counts back from next_ with this word already in the
  // ring.
  remember(w);
  if (const Slot* at = asked_->slots_.find(w.word)) {
    const Slot& slot = *at;
    if (slot.word >= 0 && w.indexed) {
      Found& f = words_[static_cast<std::size_t>(slot.word)];
      add_page(f.pagenos, w.pageno);
      spell(w, f.spelling);
    }
    match_phrases(slot, w);
  }
  if (w.possessive) {
    // The word less its last character may also end a phrase; it adds nothing to the shorter
    // word's own pages or spelling.
    if (const Slot* at = asked_->slots_.find(w.word.substr(0, w.word.size() - 1))) match_phrases(*at, w);
  }
  if (asked_->every_spelling_ && w.indexed) spell(w, spellings_.at(w.word));
}

// The phrases that end with this word whose other words came just before it.
void TextPages::Part::match_phrases(const Slot& slot, const TextWord& w) {
  for (const int id : slot.phrase_ends) {
    const std::vector<std::string>& words = asked_->phrase_words_[static_cast<std::size_t>(id)];
    const std::size_t n = words.size();
    // Until n words are read, the ring has unfilled places that must not be compared.
    if (n > seen_) continue;
    bool same = true;
    std::size_t at = next_;
    for (std::size_t k = 1; k < n && same; ++k) {  // the words before the last
      // Steps back from the current word, which its slot has already matched; adding the size
      // first keeps the unsigned index from going below zero.
      at = (at + recent_.size() - 1) % recent_.size();
      same = recent_[(at + recent_.size() - 1) % recent_.size()].word == words[n - 1 - k];
    }
    if (!same) continue;
    // Every page from its first word's to its last's.
    std::vector<std::uint16_t>& pagenos = phrases_[static_cast<std::size_t>(id)].pagenos;
    const std::uint16_t first = recent_[(next_ + recent_.size() - n) % recent_.size()].pageno;
    // A phrase from page 3 to 5 gets 3, 4 and 5. Testing after the page is added lets the loop end
    // at 65535 too.
    for (std::uint16_t page = first;; ++page) {
      add_page(pagenos, page);
      if (page == w.pageno) break;
    }
  }
}

const EntryPages& TextPages::word_pages(const std::string& word) const {
  const Slot* at = slots_.find(word);
  // A word known only as a phrase's end has a slot but no findings.
  if (!at || at->word < 0) return no_pages;
  return words_[static_cast<std::size_t>(at->word)].pages;
}

const EntryPages& TextPages::phrase_pages(const std::string& words) const {
  const auto at = phrase_at_.find(words);
  return at == phrase_at_.end() ? no_pages : phrases_[static_cast<std::size_t>(at->second)].pages;
}

std::string TextPages::spelled(const std::string& word) const {
  const Spelling* sp = nullptr;
  if (const Slot* at = slots_.find(word); at && at->word >= 0) {
    sp = &words_[static_cast<std::size_t>(at->word)].spelling;
  } else {
    sp = spellings_.find(word);
  }
  if (!sp || sp->any_form.empty()) return {};
  // Needs a strict majority: 2 capitals in 3 uses win, 1 in 2 does not.
  if (sp->capital * 2 > sp->open) {
    return all_capitals(sp->capital_form) ? recased(sp->capital_form, true) : sp->capital_form;
  }
  // With sentence starts only, both counts are 0 and no small form exists, so the first form is
  // recased.
  return sp->small_form.empty() ? recased(sp->any_form, false) : sp->small_form;
}

}  // namespace tq
