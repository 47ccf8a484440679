// The entries of a terms file as the printed index: each entry's words looked up in the
// index files, the entries that have something to print sorted as a book sorts them.
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "common/failure.h"
#include "print/fold.h"
#include "print/lookup.h"
#include "print/printing.h"
#include "print/sortkey.h"
#include "print/textpages.h"

namespace tq {

namespace {

struct Link {
  bool also = false;
  std::size_t target = 0;  // the main entry
  std::size_t line = 0;
};

// What is known of an entry once its words are looked up.
struct Resolved {
  const Term* term = nullptr;
  std::string parent;  // "Main, " before a sub-entry's text in reports
  std::u32string key;
  std::vector<std::vector<TermWord>> page_groups;  // it has the pages that all items of any one are on
  std::vector<Link> refs;
  std::vector<Resolved> subs;
  bool alive = false;  // has something to print
};

// The pages of an item: a word's from the index files or the text, a phrase's from the
// text.
class PageSource {
 public:
  PageSource(WordLookup& lookup, const TextPages* text, bool words_from_index)
      : lookup_(lookup), text_(text), words_from_index_(words_from_index) {}

  // Every page once, in the index's order; valid until the next call.
  const PageStrings& pages(const TermWord& w) {
    if (w.phrase) return text_->phrase_pages(w.word);
    if (!words_from_index_) return text_->word_pages(w.word);
    lookup_.find(w.word, found_);
    union_pages(found_, pages_);
    return pages_;
  }

  std::string missing(const TermWord& w) const {
    if (w.phrase) return "\"" + w.word + "\" is not in the text";
    return w.word + (words_from_index_ ? " is not in the index" : " is not in the text");
  }

  // How the text writes an index word; "" without the text.
  std::string spelled(const std::string& word) const { return text_ ? text_->spelled(word) : std::string(); }

 private:
  WordLookup& lookup_;
  const TextPages* text_;
  bool words_from_index_;
  std::vector<std::string_view> found_;
  PageStrings pages_;
};

bool before(const Resolved& a, const Resolved& b) { return sorts_before(a.key, a.term->text, b.key, b.term->text); }

struct Report {
  std::size_t line;
  std::string text;
};

class Resolver {
 public:
  Resolver(const std::vector<Term>& terms, WordLookup& lookup, PageSource& source, const OmittedWords& omit, bool fold)
      : source_(source), omit_(omit), folding_(lookup, omit), fold_(fold) {
    for (const Term& t : terms) mains_.push_back(resolve_words(t, ""));
    index_targets();
    for (Resolved& m : mains_) {
      resolve_refs(m);
      for (Resolved& s : m.subs) resolve_refs(s);
    }
    settle();
  }

  std::vector<Resolved>& mains() { return mains_; }
  // In the order of the file's lines.
  std::vector<Report>& reports() {
    std::stable_sort(reports_.begin(), reports_.end(), [](const Report& a, const Report& b) { return a.line < b.line; });
    return reports_;
  }

 private:
  void report(std::size_t line, const Resolved& r, const std::string& what) {
    reports_.push_back({line, r.parent + r.term->text + ": " + what});
  }

  Resolved resolve_words(const Term& t, const std::string& parent) {
    Resolved r;
    r.term = &t;
    r.parent = parent;
    r.key = sort_key(t.text);
    std::vector<TermWord> group;
    for (const TermWord& w : t.words) {
      group.push_back(w);
      if (w.with_next) continue;
      add_group(r, group);
      group.clear();
    }
    for (const Term& sub : t.subs) r.subs.push_back(resolve_words(sub, t.text + ", "));
    return r;
  }

  // A group of items whose pages count together; none counts where one of them is on
  // no page.
  void add_group(Resolved& r, const std::vector<TermWord>& group) {
    bool found = true;
    for (const TermWord& w : group) {
      if (!w.phrase && omit_.has(w.word)) {
        report(w.line, r, w.word + " is in the omit file");
        found = false;
      } else if (source_.pages(w).empty()) {
        report(w.line, r, source_.missing(w));
        found = false;
      }
    }
    if (!found) return;
    const TermWord& w = group.front();
    if (fold_ && w.alone) {
      const std::string head = folding_.target(w.word);
      for (std::string& f : folding_.group(head.empty() ? w.word : head)) {
        r.page_groups.push_back({TermWord{std::move(f), false, w.line}});
      }
    } else {
      r.page_groups.push_back(group);
    }
  }

  // A reference names a main entry by its text, or else by its sort key: the first in
  // the index's order of those that have it.
  void index_targets() {
    std::vector<std::size_t> order(mains_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(mains_[a], mains_[b]); });
    for (const std::size_t i : order) {
      by_text_.try_emplace(mains_[i].term->text, i);
      by_key_.try_emplace(mains_[i].key, i);
    }
  }

  std::optional<std::size_t> target_of(const std::string& text) const {
    if (const auto at = by_text_.find(text); at != by_text_.end()) return at->second;
    if (const auto at = by_key_.find(sort_key(text)); at != by_key_.end()) return at->second;
    return std::nullopt;
  }

  static std::string see(bool also, std::string_view target) {
    return (also ? "see also " : "see ") + std::string(target);
  }

  void resolve_refs(Resolved& r) {
    for (const TermRef& ref : r.term->refs) {
      if (const auto target = target_of(ref.target)) {
        r.refs.push_back({ref.also, *target, ref.line});
      } else {
        report(ref.line, r, see(ref.also, ref.target) + ": there is no such entry; left out");
      }
    }
  }

  bool leads_somewhere(const Resolved& r) const {
    return std::any_of(r.refs.begin(), r.refs.end(), [&](const Link& l) { return mains_[l.target].alive; });
  }

  static bool wake(Resolved& r, bool alive) {
    if (r.alive || !alive) return false;
    r.alive = true;
    return true;
  }

  // An entry is printed when it has pages, a sub-entry that is printed, or a reference
  // to an entry that is printed; found from the entries with pages outwards, so that
  // references in a circle with no pages print nothing.
  void settle() {
    for (bool changed = true; changed;) {
      changed = false;
      for (Resolved& m : mains_) {
        for (Resolved& s : m.subs) changed |= wake(s, !s.page_groups.empty() || leads_somewhere(s));
        const bool any_sub = std::any_of(m.subs.begin(), m.subs.end(), [](const Resolved& s) { return s.alive; });
        changed |= wake(m, !m.page_groups.empty() || any_sub || leads_somewhere(m));
      }
    }
    for (Resolved& m : mains_) {
      left_out(m);
      for (Resolved& s : m.subs) left_out(s);
    }
  }

  void left_out(const Resolved& r) {
    for (const Link& l : r.refs) {
      if (!mains_[l.target].alive) {
        report(l.line, r, see(l.also, mains_[l.target].term->text) + ": that entry is left out");
      }
    }
    if (!r.alive) report(r.term->line, r, "nothing to print; left out");
  }

  PageSource& source_;
  const OmittedWords& omit_;
  Folding folding_;
  bool fold_;
  std::vector<Resolved> mains_;
  std::vector<Report> reports_;
  std::map<std::string, std::size_t> by_text_;
  std::map<std::u32string, std::size_t> by_key_;
};

// The printed entries of r that are alive, in the index's order.
std::vector<const Resolved*> printed(const std::vector<Resolved>& rs) {
  std::vector<const Resolved*> out;
  for (const Resolved& r : rs) {
    if (r.alive) out.push_back(&r);
  }
  std::sort(out.begin(), out.end(), [](const Resolved* a, const Resolved* b) { return before(*a, *b); });
  return out;
}

class EntryMaker {
 public:
  EntryMaker(PageSource& source, const std::vector<Resolved>& mains, const PrintSettings& settings)
      : source_(source), mains_(mains), settings_(settings) {}

  Entry make(const Resolved& r) {
    Entry e;
    e.text = r.term->text;
    const std::vector<TermWord>& words = r.term->words;
    if (settings_.spell_as_text && words.size() == 1 && words.front().alone) {
      if (std::string spelled = source_.spelled(words.front().word); !spelled.empty()) e.text = std::move(spelled);
    }
    page_items(pages_of(r), settings_.ranges, e.pages);
    std::vector<const Resolved*> see;
    std::vector<const Resolved*> see_also;
    for (const Link& l : r.refs) {
      if (mains_[l.target].alive) (l.also ? see_also : see).push_back(&mains_[l.target]);
    }
    e.see = targets(see);
    e.see_also = targets(see_also);
    for (const Resolved* sub : printed(r.subs)) e.subs.push_back(make(*sub));
    return e;
  }

 private:
  // The pages of any of its groups: of each group those that all its items are on.
  PageStrings pages_of(const Resolved& r) {
    PageStrings all;
    for (const std::vector<TermWord>& group : r.page_groups) {
      PageStrings both = source_.pages(group.front());
      for (std::size_t i = 1; i < group.size(); ++i) {
        const PageStrings& more = source_.pages(group[i]);
        scratch_.clear();
        std::set_intersection(both.begin(), both.end(), more.begin(), more.end(), std::back_inserter(scratch_));
        both.swap(scratch_);
      }
      scratch_.clear();
      std::set_union(all.begin(), all.end(), both.begin(), both.end(), std::back_inserter(scratch_));
      all.swap(scratch_);
    }
    return all;
  }

 private:
  static std::vector<std::string> targets(std::vector<const Resolved*>& rs) {
    std::sort(rs.begin(), rs.end(), [](const Resolved* a, const Resolved* b) { return before(*a, *b); });
    rs.erase(std::unique(rs.begin(), rs.end()), rs.end());
    std::vector<std::string> out;
    for (const Resolved* r : rs) out.push_back(r->term->text);
    return out;
  }

  PageSource& source_;
  const std::vector<Resolved>& mains_;
  const PrintSettings& settings_;
  PageStrings scratch_;
};


// Phrases are found in the text alone: without it, each is reported with its line.
std::size_t report_phrases(const std::vector<Term>& terms, std::string_view terms_name, const TextSink& report) {
  std::size_t phrases = 0;
  for (const Term& t : terms) {
    for (const TermWord& w : t.words) {
      if (!w.phrase) continue;
      ++phrases;
      report(std::string(terms_name) + ":" + std::to_string(w.line) + ": \"" + w.word +
             "\" is a phrase, which is found in the text itself");
    }
    phrases += report_phrases(t.subs, terms_name, report);
  }
  return phrases;
}

}  // namespace

void print_terms(std::span<MergeInput> inputs, const std::vector<Term>& terms, std::string_view terms_name,
                 const TextPages* text, const PrintSettings& settings, const OmittedWords& omit, const TextSink& out,
                 const TextSink& report) {
  if (!text && report_phrases(terms, terms_name, report) > 0) {
    throw Failure(std::string(terms_name) + " names phrases: give the text they are found in with --text BOOK.TXT", 1);
  }
  WordLookup lookup(inputs);
  PageSource source(lookup, text, !text || !inputs.empty());
  Resolver resolver(terms, lookup, source, omit, settings.fold);
  for (const Report& r : resolver.reports()) {
    report(std::string(terms_name) + ":" + std::to_string(r.line) + ": " + r.text);
  }
  const std::vector<const Resolved*> mains = printed(resolver.mains());
  std::vector<std::string> headings;
  if (settings.headings) {
    for (const Resolved* m : mains) {
      std::string h = group_heading(m->key);
      if (headings.empty() || headings.back() != h) headings.push_back(std::move(h));
    }
  }
  const std::unique_ptr<IndexWriter> writer = make_writer(settings.format, settings.standalone, out);
  writer->begin(headings);
  GroupedEntries groups(*writer, settings.headings);
  EntryMaker maker(source, resolver.mains(), settings);
  for (const Resolved* m : mains) groups.add(group_heading(m->key), maker.make(*m));
  writer->end();
}

}  // namespace tq
