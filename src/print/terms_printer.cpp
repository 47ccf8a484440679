// The entries of a terms file as the printed index: each entry's words looked up in the
// index files, the entries that have something to print sorted as a book sorts them.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "print/fold.h"
#include "print/lookup.h"
#include "print/printing.h"
#include "print/sortkey.h"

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
  std::vector<std::string> page_words;  // the index words whose pages it prints
  std::vector<Link> refs;
  std::vector<Resolved> subs;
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

struct Report {
  std::size_t line;
  std::string text;
};

class Resolver {
 public:
  Resolver(const std::vector<Term>& terms, WordLookup& lookup, const OmittedWords& omit, bool fold)
      : lookup_(lookup), omit_(omit), folding_(lookup, omit), fold_(fold) {
    for (const Term& t : terms) mains_.push_back(resolve_words(t, ""));
    index_targets();
    for (Resolved& m : mains_) {
      resolve_refs(m);
      for (Resolved& s : m.subs) resolve_refs(s);
    }
    settle();
  }

  std::vector<Resolved>& mains() { return mains_; }
  // The main entries that are printed, in the index's order.
  std::vector<const Resolved*> printed_mains() const {
    std::vector<const Resolved*> out;
    for (const Resolved* m : order_) {
      if (m->alive) out.push_back(m);
    }
    return out;
  }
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
    for (const TermWord& w : t.words) {
      if (omit_.has(w.word)) {
        report(w.line, r, w.word + " is in the omit file");
      } else if (!lookup_.has(w.word)) {
        report(w.line, r, w.word + " is not in the index");
      } else if (fold_ && w.alone) {
        const std::string head = folding_.target(w.word);
        for (std::string& f : folding_.group(head.empty() ? w.word : head)) r.page_words.push_back(std::move(f));
      } else {
        r.page_words.push_back(w.word);
      }
    }
    std::sort(r.page_words.begin(), r.page_words.end());
    r.page_words.erase(std::unique(r.page_words.begin(), r.page_words.end()), r.page_words.end());
    for (const Term& sub : t.subs) r.subs.push_back(resolve_words(sub, t.text + ", "));
    return r;
  }

  // A reference names a main entry by its text, or else by its sort key: the first in
  // the index's order of those that have it.
  void index_targets() {
    for (const Resolved& m : mains_) order_.push_back(&m);
    sort_in_index_order(order_);
    for (const Resolved* m : order_) {
      const std::size_t i = static_cast<std::size_t>(m - mains_.data());
      by_text_.try_emplace(m->term->text, i);
      by_key_.try_emplace(m->key, i);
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

  // An entry, and the main entry above it when it is a sub-entry.
  struct Place {
    Resolved* r;
    Resolved* main;  // null for a main entry
  };

  // An entry is printed when it has pages, a sub-entry that is printed, or a reference
  // to an entry that is printed; found from the entries with pages outwards, so that
  // references in a circle with no pages print nothing. Each entry is woken once, and
  // wakes the entries that name it and its main entry: a chain of references costs its
  // length, not its square.
  void settle() {
    std::vector<std::vector<Place>> named_by(mains_.size());
    std::vector<Place> woken;
    const auto wake = [&](Place p) {
      if (p.r->alive) return;
      p.r->alive = true;
      woken.push_back(p);
    };
    for (Resolved& m : mains_) {
      for (Resolved& s : m.subs) {
        for (const Link& l : s.refs) named_by[l.target].push_back({&s, &m});
        if (!s.page_words.empty()) wake({&s, &m});
      }
      for (const Link& l : m.refs) named_by[l.target].push_back({&m, nullptr});
      if (!m.page_words.empty()) wake({&m, nullptr});
    }
    while (!woken.empty()) {
      const Place p = woken.back();
      woken.pop_back();
      if (p.main) {
        wake({p.main, nullptr});
      } else {
        for (const Place& q : named_by[static_cast<std::size_t>(p.r - mains_.data())]) wake(q);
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

  WordLookup& lookup_;
  const OmittedWords& omit_;
  Folding folding_;
  bool fold_;
  std::vector<Resolved> mains_;
  std::vector<Report> reports_;
  std::vector<const Resolved*> order_;  // the main entries, as the index has them
  // Views of the entries' own texts and keys, which stay where they are.
  std::unordered_map<std::string_view, std::size_t> by_text_;
  std::unordered_map<std::u32string_view, std::size_t> by_key_;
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
  EntryMaker(WordLookup& lookup, const std::vector<Resolved>& mains, const RangeRules& ranges)
      : lookup_(lookup), mains_(mains), ranges_(ranges) {}

  Entry make(const Resolved& r) {
    Entry e;
    e.text = r.term->text;
    held_.clear();
    for (const std::string& w : r.page_words) {
      lookup_.find(w, found_);
      held_.insert(held_.end(), found_.begin(), found_.end());
    }
    const std::vector<std::string_view> lines(held_.begin(), held_.end());
    union_pages(lines, pages_);
    page_items(pages_, ranges_, e.pages);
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
  static std::vector<std::string> targets(std::vector<const Resolved*>& rs) {
    sort_in_index_order(rs);
    rs.erase(std::unique(rs.begin(), rs.end()), rs.end());
    std::vector<std::string> out;
    for (const Resolved* r : rs) out.push_back(r->term->text);
    return out;
  }

  WordLookup& lookup_;
  const std::vector<Resolved>& mains_;
  const RangeRules& ranges_;
  std::vector<std::string> held_;
  std::vector<std::string_view> found_;
  PageStrings pages_;
};

}  // namespace

void print_terms(std::span<MergeInput> inputs, const std::vector<Term>& terms, std::string_view terms_name,
                 const PrintSettings& settings, const OmittedWords& omit, const TextSink& out, const TextSink& report,
                 std::string_view program) {
  WordLookup lookup(inputs, program);
  Resolver resolver(terms, lookup, omit, settings.fold);
  for (const Report& r : resolver.reports()) {
    report(std::string(program) + ": " + std::string(terms_name) + ":" + std::to_string(r.line) + ": " + r.text + "\n");
  }
  const std::vector<const Resolved*> mains = resolver.printed_mains();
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
  EntryMaker maker(lookup, resolver.mains(), settings.ranges);
  for (const Resolved* m : mains) groups.add(group_heading(m->key), maker.make(*m));
  writer->end();
}

}  // namespace tq
