// The entries of a terms file as the printed index: each entry's words looked up in the
// index files or the text, its phrases in the text, the entries that have something to
// print sorted as a book sorts them.
#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_map>
#include <utility>

#include "common/failure.h"
#include "common/pagestr.h"
#include "print/fold.h"
#include "print/lookup.h"
#include "print/printing.h"
#include "print/sortkey.h"
#include "print/textpages.h"
#include "print/writers.h"

namespace tq {

namespace {

struct Resolved;

struct Link {
  bool also = false;
  const Resolved* target = nullptr;
  std::size_t line = 0;
};

// What is known of an entry once its words are looked up.
struct Resolved {
  const Term* term = nullptr;
  std::string name;  // "Main, sub" for a sub-entry: in reports and as a reference's target
  std::u32string key;
  std::size_t groups = 0;  // of items whose pages it has: more than one, their pages merged
  EntryPages pages;  // its own, within its main entry's when that has pages of its own
  std::vector<Link> refs;
  std::vector<Resolved> subs;
  Resolved* above = nullptr;  // the entry it is under, once every entry stands in its place
  bool alive = false;  // has something to print
};

// Entries in the index's order. What the order compares sits side by side, not behind
// each entry's pointer: a sort of many entries reads far less memory.
void sort_in_index_order(std::vector<const Resolved*>& rs) {
  struct Item {
    std::u32string_view key;
    std::string_view text;
    const Resolved* r;
  };
  std::vector<Item> items;
  items.reserve(rs.size());
  for (const Resolved* r : rs) items.push_back({r->key, r->term->text, r});
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return sorts_before(a.key, a.text, b.key, b.text); });
  for (std::size_t i = 0; i < rs.size(); ++i) rs[i] = items[i].r;
}

// An entry's pages as a sub-entry's are checked against them.
using PageSet = std::set<std::pair<int, bool>>;

PageSet page_set(const EntryPages& pages) {
  PageSet set;
  for (const EntryPage& p : pages) set.emplace(p.shown, p.overflow);
  return set;
}

// Of pages, those that are also in others, in pages' order.
EntryPages shared_pages(const EntryPages& pages, const PageSet& others) {
  EntryPages shared;
  std::copy_if(pages.begin(), pages.end(), std::back_inserter(shared),
               [&](const EntryPage& p) { return others.contains({p.shown, p.overflow}); });
  return shared;
}

struct Report {
  std::size_t line;
  std::string text;
};

// The pages in the index's order, each once.
void in_index_order(EntryPages& pages) {
  const auto key = [](const EntryPage& p) {
    return p.overflow ? PageStr{'*', '*', '*', '*', '\0'} : format_page(static_cast<std::uint16_t>(p.shown));
  };
  std::sort(pages.begin(), pages.end(), [&](const EntryPage& a, const EntryPage& b) { return key(a) < key(b); });
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
}

// The pages of an item: a word's from the index files or the text, a phrase's from the
// text.
class PageSource {
 public:
  PageSource(WordLookup& lookup, const TextPages* text, bool words_from_index)
      : lookup_(lookup), text_(text), words_from_index_(words_from_index) {}

  EntryPages pages(const TermWord& w) {
    if (w.phrase) return text_->phrase_pages(w.word);
    if (!words_from_index_) return text_->word_pages(w.word);
    EntryPages out;
    lookup_.find(w.word, found_);
    union_pages(found_, out);
    return out;
  }

  std::string missing(const TermWord& w) const {
    if (w.phrase) return "\"" + w.written + "\" is not in the text";
    return w.word + (words_from_index_ ? " is not in the index" : " is not in the text");
  }

  // How the text writes an index word; "" without the text.
  std::string spelled(const std::string& word) const { return text_ ? text_->spelled(word) : std::string(); }

 private:
  WordLookup& lookup_;
  const TextPages* text_;
  bool words_from_index_;
  std::vector<std::string_view> found_;
};

class Resolver {
 public:
  Resolver(const std::vector<Term>& terms, WordLookup& lookup, PageSource& source, const OmittedWords& omit,
           const PrintSettings& settings)
      : source_(source), omit_(omit), folding_(lookup, omit), settings_(settings) {
    for (const Term& t : terms) mains_.push_back(resolve_words(t, nullptr, {}));
    for (Resolved& m : mains_) resolve_refs(m);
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
    reports_.push_back({line, r.name + ": " + what});
  }

  Resolved resolve_words(const Term& t, const Resolved* parent, const PageSet& of_parent) {
    Resolved r;
    r.term = &t;
    r.name = parent ? parent->name + ", " + t.text : t.text;
    r.key = sort_key(t.text, settings_.order, parent != nullptr);
    std::vector<TermWord> group;
    for (const TermWord& w : t.words) {
      group.push_back(w);
      if (w.with_next) continue;
      add_group(r, group);
      group.clear();
    }
    find_pages(r, parent, of_parent);
    PageSet own;  // once for all the sub-entries
    if (!t.subs.empty()) own = page_set(r.pages);
    for (const Term& sub : t.subs) r.subs.push_back(resolve_words(sub, &r, own));
    return r;
  }

  // A group of items whose pages count together: the pages all of them are on, added
  // to the entry's; none where one of them is on no page.
  void add_group(Resolved& r, const std::vector<TermWord>& group) {
    bool found = true;
    std::vector<EntryPages> pages;
    for (const TermWord& w : group) {
      if (!w.phrase && omit_.has(w.word)) {
        report(w.line, r, w.word + " is in the omit file");
        found = false;
      } else if (pages.push_back(source_.pages(w)); pages.back().empty()) {
        report(w.line, r, source_.missing(w));
        found = false;
      }
    }
    if (!found) return;
    ++r.groups;
    const TermWord& w = group.front();
    if (settings_.fold && w.alone) {
      const std::string head = folding_.target(w.word);
      for (std::string& f : folding_.group(head.empty() ? w.word : head)) {
        const EntryPages form = source_.pages(TermWord{std::move(f), false, w.line});
        r.pages.insert(r.pages.end(), form.begin(), form.end());
        ++r.groups;
      }
      return;
    }
    for (std::size_t i = 1; i < pages.size(); ++i) pages[0] = shared_pages(pages[0], page_set(pages[i]));
    r.pages.insert(r.pages.end(), pages[0].begin(), pages[0].end());
  }

  // A sub-entry is about its main entry: of its pages, those that are also the main
  // entry's, unless the main entry has none of its own.
  void find_pages(Resolved& r, const Resolved* parent, const PageSet& of_parent) {
    if (r.groups > 1) in_index_order(r.pages);
    if (!parent || parent->pages.empty() || r.pages.empty()) return;
    EntryPages shared = shared_pages(r.pages, of_parent);
    if (shared.empty()) report(r.term->line, r, "none of its pages is also a page of " + parent->name);
    r.pages = std::move(shared);
  }

  const Resolved& at(const std::vector<std::size_t>& place) const {
    const std::vector<Resolved>* list = &mains_;
    const Resolved* r = nullptr;
    for (const std::size_t i : place) {
      r = &(*list)[i];
      list = &r->subs;
    }
    return *r;
  }

  static std::string see(bool also, std::string_view target) {
    return (also ? "see also " : "see ") + std::string(target);
  }

  void resolve_refs(Resolved& r) {
    for (const TermRef& ref : r.term->refs) {
      if (!ref.to.empty()) {
        r.refs.push_back({ref.also, &at(ref.to), ref.line});
      } else {
        report(ref.line, r, see(ref.also, ref.target) + ": there is no such entry; left out");
      }
    }
    for (Resolved& s : r.subs) resolve_refs(s);
  }

  static void place_under(Resolved& r, Resolved* above, std::vector<Resolved*>& all) {
    r.above = above;
    all.push_back(&r);
    for (Resolved& s : r.subs) place_under(s, &r, all);
  }

  // An entry is printed when it has pages, a sub-entry that is printed, or a reference
  // to an entry that is printed; found from the entries with pages outwards, so that
  // references in a circle with no pages print nothing. Each entry is woken once, and
  // wakes the entry it is under and the entries that name it: a chain of references
  // costs its length, not its square.
  void settle() {
    std::vector<Resolved*> all;
    for (Resolved& m : mains_) place_under(m, nullptr, all);
    std::unordered_map<const Resolved*, std::vector<Resolved*>> named_by;
    std::vector<Resolved*> woken;
    const auto wake = [&](Resolved* r) {
      if (!r || r->alive) return;
      r->alive = true;
      woken.push_back(r);
    };
    for (Resolved* r : all) {
      for (const Link& l : r->refs) named_by[l.target].push_back(r);
      if (!r->pages.empty()) wake(r);
    }
    while (!woken.empty()) {
      const Resolved* r = woken.back();
      woken.pop_back();
      wake(r->above);
      if (const auto by = named_by.find(r); by != named_by.end()) {
        for (Resolved* q : by->second) wake(q);
      }
    }
    for (const Resolved& m : mains_) left_out(m);
  }

  void left_out(const Resolved& r) {
    for (const Link& l : r.refs) {
      if (!l.target->alive) report(l.line, r, see(l.also, l.target->name) + ": that entry is left out");
    }
    if (!r.alive) report(r.term->line, r, "nothing to print; left out");
    for (const Resolved& s : r.subs) left_out(s);
  }

  PageSource& source_;
  const OmittedWords& omit_;
  Folding folding_;
  const PrintSettings& settings_;
  std::vector<Resolved> mains_;
  std::vector<Report> reports_;
};

// The printed entries of r that are alive, in the index's order.
std::vector<const Resolved*> printed(const std::vector<Resolved>& rs) {
  std::vector<const Resolved*> out;
  for (const Resolved& r : rs) {
    if (r.alive) out.push_back(&r);
  }
  sort_in_index_order(out);
  return out;
}

class EntryMaker {
 public:
  EntryMaker(const PageSource& source, const PrintSettings& settings, std::string_view terms_name,
             const TextSink& report)
      : source_(source), settings_(settings), terms_name_(terms_name), report_(report) {}

  Entry make(const Resolved& r) {
    Entry e;
    e.text = r.term->text;
    const std::vector<TermWord>& words = r.term->words;
    if (settings_.spell_as_text && words.size() == 1 && words.front().alone) {
      std::string spelled = source_.spelled(words.front().word);
      // A spelling the format cannot print gives way to the entry as written.
      if (!spelled.empty() && format_prints(settings_.format, spelled)) e.text = std::move(spelled);
    }
    page_items(r.pages, settings_.ranges, e.pages);
    std::vector<const Resolved*> see;
    std::vector<const Resolved*> see_also;
    for (const Link& l : r.refs) {
      if (l.target->alive) (l.also ? see_also : see).push_back(l.target);
    }
    e.see = targets(see);
    e.see_also = targets(see_also);
    for (const Resolved* sub : printed(r.subs)) e.subs.push_back(make(*sub));
    warn_if_long(r, e);
    return e;
  }

 private:
  // A long string of bare pages is what an indexer breaks up into sub-entries.
  void warn_if_long(const Resolved& r, const Entry& e) const {
    const std::size_t most = settings_.max_locators;
    if (most == 0 || e.pages.size() <= most || !e.subs.empty()) return;
    report_(std::string(terms_name_) + ":" + std::to_string(r.term->line) + ": " + r.name + ": " +
            std::to_string(e.pages.size()) + " pages and ranges, more than " + std::to_string(most) +
            ": give it sub-entries (--max-locators 0 allows any number)");
  }

  static std::vector<std::string> targets(std::vector<const Resolved*>& rs) {
    std::sort(rs.begin(), rs.end(), [](const Resolved* a, const Resolved* b) {
      return sorts_before(sort_key(a->name), a->name, sort_key(b->name), b->name);
    });
    rs.erase(std::unique(rs.begin(), rs.end()), rs.end());
    std::vector<std::string> out;
    for (const Resolved* r : rs) out.push_back(r->name);
    return out;
  }

  const PageSource& source_;
  const PrintSettings& settings_;
  std::string_view terms_name_;
  const TextSink& report_;
};

// Phrases are found in the text alone: without it, each is reported with its line.
std::size_t report_phrases(const std::vector<Term>& terms, std::string_view terms_name, const TextSink& report) {
  std::size_t phrases = 0;
  for (const Term& t : terms) {
    for (const TermWord& w : t.words) {
      if (!w.phrase) continue;
      ++phrases;
      report(std::string(terms_name) + ":" + std::to_string(w.line) + ": \"" + w.written +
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
  Resolver resolver(terms, lookup, source, omit, settings);
  for (const Report& r : resolver.reports()) {
    report(std::string(terms_name) + ":" + std::to_string(r.line) + ": " + r.text);
  }
  const std::vector<const Resolved*> mains = printed(resolver.mains());
  if (mains.empty()) {
    throw Failure("no entry of " + std::string(terms_name) + " has anything to print: nothing is written", 1);
  }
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
  EntryMaker maker(source, settings, terms_name, report);
  for (const Resolved* m : mains) groups.add(group_heading(m->key), maker.make(*m));
  writer->end();
}

}  // namespace tq
