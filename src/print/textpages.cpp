#include "print/textpages.h"

#include <algorithm>

#include "common/pagestr.h"
#include "common/utf8.h"
#include "words/latin.h"

namespace tq {

namespace {

void add_page(std::vector<std::uint16_t>& pagenos, std::uint16_t pageno) {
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
    if (out.empty() || !(out.back() == page)) out.push_back(page);
  }
  return out;
}

const EntryPages no_pages;

}  // namespace

void TextPages::want_word(const std::string& word) {
  Slot& slot = slots_.at(word);
  if (slot.word >= 0) return;
  slot.word = static_cast<int>(words_.size());
  words_.emplace_back();
}

void TextPages::want_phrase(const std::string& words) {
  if (phrase_at_.contains(words)) return;
  Phrase p;
  for (std::size_t at = 0; at <= words.size();) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    p.words.push_back(words.substr(at, end - at));
    at = end + 1;
  }
  const int id = static_cast<int>(phrases_.size());
  phrase_at_.emplace(words, id);
  slots_.at(p.words.back()).phrase_ends.push_back(id);
  if (recent_.size() < p.words.size()) recent_.resize(p.words.size());
  phrases_.push_back(std::move(p));
}

void TextPages::read(SourceFile& source, std::string_view name, const RunSettings& s) {
  if (recent_.empty()) recent_.resize(1);
  read_text_words(source, name, s, [this](const TextWord& w) { take(w); }, reading_);
  for (Found& f : words_) f.pages = entry_pages(f.pagenos);
  for (Phrase& p : phrases_) p.found.pages = entry_pages(p.found.pagenos);
}

void TextPages::take(const TextWord& w) {
  Recent& r = recent_[next_];
  r.word.assign(w.word);
  r.pageno = w.pageno;
  next_ = (next_ + 1) % recent_.size();
  ++seen_;
  if (const Slot* at = slots_.find(w.word)) {
    const Slot& slot = *at;
    if (slot.word >= 0 && w.indexed) {
      Found& f = words_[static_cast<std::size_t>(slot.word)];
      add_page(f.pagenos, w.pageno);
      spell(w, f.spelling);
    }
    match_phrases(slot, w);
  }
  if (w.possessive) {
    if (const Slot* at = slots_.find(w.word.substr(0, w.word.size() - 1))) match_phrases(*at, w);
  }
  if (every_spelling_ && w.indexed) spell(w, spellings_.at(w.word));
}

// The phrases that end with this word whose other words came just before it.
void TextPages::match_phrases(const Slot& slot, const TextWord& w) {
  for (const int id : slot.phrase_ends) {
    Phrase& p = phrases_[static_cast<std::size_t>(id)];
    const std::size_t n = p.words.size();
    if (n > seen_) continue;
    bool same = true;
    std::size_t at = next_;
    for (std::size_t k = 1; k < n && same; ++k) {  // the words before the last
      at = (at + recent_.size() - 1) % recent_.size();
      same = recent_[(at + recent_.size() - 1) % recent_.size()].word == p.words[n - 1 - k];
    }
    if (!same) continue;
    // Every page from its first word's to its last's.
    const std::uint16_t first = recent_[(next_ + recent_.size() - n) % recent_.size()].pageno;
    for (std::uint16_t page = first;; ++page) {
      add_page(p.found.pagenos, page);
      if (page == w.pageno) break;
    }
  }
}

void TextPages::spell(const TextWord& w, Spelling& sp) {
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

const EntryPages& TextPages::word_pages(const std::string& word) const {
  const Slot* at = slots_.find(word);
  if (!at || at->word < 0) return no_pages;
  return words_[static_cast<std::size_t>(at->word)].pages;
}

const EntryPages& TextPages::phrase_pages(const std::string& words) const {
  const auto at = phrase_at_.find(words);
  return at == phrase_at_.end() ? no_pages : phrases_[static_cast<std::size_t>(at->second)].found.pages;
}

std::string TextPages::spelled(const std::string& word) const {
  const Spelling* sp = nullptr;
  if (const Slot* at = slots_.find(word); at && at->word >= 0) {
    sp = &words_[static_cast<std::size_t>(at->word)].spelling;
  } else {
    sp = spellings_.find(word);
  }
  if (!sp || sp->any_form.empty()) return {};
  if (sp->capital * 2 > sp->open) {
    return all_capitals(sp->capital_form) ? recased(sp->capital_form, true) : sp->capital_form;
  }
  return sp->small_form.empty() ? recased(sp->any_form, false) : sp->small_form;
}

}  // namespace tq
