#include "print/suggest.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/crew.h"
#include "words/latin.h"
#include "words/textwords.h"
#include "words/wordtable.h"

namespace tq {

namespace {

constexpr std::size_t longest_name = 4;  // capitalised words
constexpr unsigned shard_bits = 4;  // the shards of the words' counts, joined at once
constexpr std::size_t count_shards = std::size_t{1} << shard_bits;

// The small words a name holds between its capitalised ones.
bool joins_name(std::string_view word) {
  static constexpr std::array<std::string_view, 12> small = {"OF", "DE", "DU", "DA", "DI", "DEL",
                                                            "VAN", "VON", "DER", "DEN", "LA", "LE"};
  // Asked of most words of a text: the length alone rules out most of them.
  return word.size() <= 3 && std::find(small.begin(), small.end(), word) != small.end();
}

struct Counts {
  std::uint64_t open = 0;     // uses that do not begin a sentence
  std::uint64_t capital = 0;  // of them, capitalised
  std::uint64_t pages = 0;
  std::uint16_t first_page = 0;
  std::uint16_t last_page = 0;
  std::string small_form;     // the first use in small letters
  std::string any_form;       // the first use

  // The counts of the text after these.
  void join(const Counts& later) {
    if (pages == 0) {
      *this = later;
      return;
    }
    open += later.open;
    capital += later.capital;
    pages += later.pages - (later.first_page == last_page ? 1 : 0);
    last_page = later.last_page;
    if (small_form.empty()) small_form = later.small_form;
  }
};

struct Name {
  std::string written;  // as the text first writes it
  std::vector<std::uint16_t> pagenos;  // in the text's order, none twice in a row

  void join(const Name& later) {
    if (written.empty()) written = later.written;
    for (const std::uint16_t p : later.pagenos) {
      if (pagenos.empty() || pagenos.back() != p) pagenos.push_back(p);
    }
  }
};

// The mark before a run's key whose first word begins a sentence: whether that word is
// part of the name is known once every use of it is counted.
constexpr char sentence_mark = '^';

struct Taken {
  std::string word;
  std::string written;
  bool capital;
};

// The counts of the words one reader of the text takes, and the names among them.
class Suggester final : public WordPart {
 public:
  void take(const TextWord& w) override {
    const bool capital = begins_capital(w.written);
    if (w.indexed) count(w, capital);
    const bool goes_on = !run_.empty() && w.follows_closely && !w.sentence_start;
    if (!goes_on) end_run();
    // A capitalised word of one or two letters (I, O) is no name's.
    const bool in_name = capital ? w.indexed : !run_.empty() && joins_name(w.word);
    if (!in_name) {
      end_run();
      return;
    }
    if (run_.empty()) run_at_sentence_ = w.sentence_start;
    // A possessive ends a name, and is not part of it: Polly's is Polly.
    const std::size_t cut = w.possessive ? 1 : 0;
    std::string written(w.written.substr(0, w.written.size() - cut));
    if (capital && all_capitals(written)) written = recased(written, true);  // LORD as Lord
    run_.push_back({std::string(w.word.substr(0, w.word.size() - cut)), std::move(written), capital});
    page_ = w.pageno;
    if (w.possessive) end_run();
  }

  // Settled once a word leaves no name going on, whatever came before it.
  bool lead_in(const TextWord& w, std::uint64_t) override {
    return w.possessive || (begins_capital(w.written) ? !w.indexed : !joins_name(w.word));
  }

  void end() { end_run(); }

  // The counts of the text after this reader's, of the words in one shard.
  void join_counts(const Suggester& later, std::size_t shard) {
    const WordTable<Counts>& theirs = later.counts_[shard];
    for (std::size_t i = 0; i < theirs.size(); ++i) counts_[shard].at(theirs.word(i)).join(theirs.value(i));
  }

  // The names of the text after this reader's, moved here in the order it had them.
  void join_names(Suggester& later) {
    for (const std::string* key : later.name_order_) {
      auto got = names_.insert(later.names_.extract(*key));
      if (got.inserted) {
        name_order_.push_back(&got.position->first);
      } else {
        got.position->second.join(got.node.mapped());
      }
    }
  }

  // The names, then the other words, each half found on a thread of its own.
  void write(const SuggestSettings& settings, const OmittedWords& omit, const TextSink& out) const {
    std::vector<std::pair<std::string, std::size_t>> names;
    std::vector<std::pair<std::string_view, const Counts*>> words;
    run_at_once(2, 2, [&](std::size_t half) {
      if (half == 0) names = cited_names();
      if (half == 1) words = frequent_words(settings.words, omit);
    });
    out("# Names and name phrases of the text, the most cited first.\n");
    for (const auto& [written, pages] : names) {
      out("# " + pages_text(pages) + "\n" + written + ": \"" + written + "\"\n");
    }
    out("\n# The text's other words that are on the most pages.\n");
    for (const auto& [word, c] : words) out("# " + pages_text(c->pages) + "\n" + entry_of_word(word, *c) + "\n");
  }

 private:
  void count(const TextWord& w, bool capital) {
    const std::uint32_t hash = WordTable<Counts>::hash_of(w.word);
    Counts& c = counts_[shard_of(hash)].at(w.word, hash);
    if (c.any_form.empty()) c.any_form = w.written;
    if (c.pages == 0) c.first_page = w.pageno;
    if (c.pages == 0 || c.last_page != w.pageno) ++c.pages;
    c.last_page = w.pageno;
    if (w.sentence_start) return;
    ++c.open;
    if (capital) {
      ++c.capital;
    } else if (c.small_form.empty()) {
      c.small_form = w.written;
    }
  }

  // A run of capitalised words, less the small words at its end, as a name.
  void end_run() {
    if (run_.empty()) return;
    while (!run_.empty() && !run_.back().capital) run_.pop_back();
    // A word alone at a sentence's start (And, The, or a name) adds nothing: a name is
    // found, and its pages counted, where it stands within sentences.
    if (run_at_sentence_ && run_.size() == 1) run_.clear();
    const auto capitals = std::count_if(run_.begin(), run_.end(), [](const Taken& t) { return t.capital; });
    if (capitals > 0 && static_cast<std::size_t>(capitals) <= longest_name) {
      key_.assign(run_at_sentence_ ? 1 : 0, sentence_mark);
      for (const Taken& t : run_) key_.append(&t == &run_.front() ? "" : " ").append(t.word);
      auto at = names_.find(key_);
      if (at == names_.end()) {  // its first run: the name as the text first writes it
        at = names_.try_emplace(key_).first;
        name_order_.push_back(&at->first);
        for (const Taken& t : run_) at->second.written.append(&t == &run_.front() ? "" : " ").append(t.written);
      }
      std::vector<std::uint16_t>& pagenos = at->second.pagenos;
      if (pagenos.empty() || pagenos.back() != page_) pagenos.push_back(page_);
    }
    run_.clear();
  }

  // The names as written with their counts of pages, the most cited first.
  std::vector<std::pair<std::string, std::size_t>> cited_names() const {
    std::unordered_map<std::string, Name> found;
    settle_names(found);
    std::vector<std::pair<const std::string*, const Name*>> names;
    for (const auto& [key, name] : found) {
      if (is_name(key)) names.emplace_back(&key, &name);
    }
    // Of names on as many pages, the first by key.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      const std::size_t pages_a = a.second->pagenos.size();
      const std::size_t pages_b = b.second->pagenos.size();
      return pages_a != pages_b ? pages_a > pages_b : *a.first < *b.first;
    });
    std::vector<std::pair<std::string, std::size_t>> out;
    for (const auto& [key, name] : names) out.emplace_back(name->written, name->pagenos.size());
    return out;
  }

  // Up to `most` of the words that are not names or omitted, those on the most pages.
  std::vector<std::pair<std::string_view, const Counts*>> frequent_words(std::size_t most,
                                                                           const OmittedWords& omit) const {
    std::vector<std::pair<std::string_view, const Counts*>> words;
    for (const WordTable<Counts>& shard : counts_) {
      for (std::size_t i = 0; i < shard.size(); ++i) {
        const std::string_view word = shard.word(i);
        if (!is_name(word) && !omit.has(word)) words.emplace_back(word, &shard.value(i));
      }
    }
    const auto n = static_cast<std::ptrdiff_t>(std::min(most, words.size()));
    std::partial_sort(words.begin(), words.begin() + n, words.end(), [](const auto& a, const auto& b) {
      return a.second->pages != b.second->pages ? a.second->pages > b.second->pages : a.first < b.first;
    });
    words.resize(static_cast<std::size_t>(n));
    return words;
  }

  // The runs by name, each page once: a run that begins a sentence is a name with its
  // first word when that word is a name's, else without it.
  // Filled in place, not returned, so that no move of the map is built that no run makes.
  void settle_names(std::unordered_map<std::string, Name>& out) const {
    out.reserve(names_.size());
    for (const auto& [key, name] : names_) {
      std::string_view k = key;
      std::string_view written = name.written;
      if (k.starts_with(sentence_mark)) {
        k.remove_prefix(1);
        const std::size_t blank = k.find(' ');
        if (!is_name(k.substr(0, blank))) {
          if (blank == std::string_view::npos) continue;
          k.remove_prefix(blank + 1);
          written.remove_prefix(written.find(' ') + 1);
        }
      }
      Name& into = out[std::string(k)];
      if (into.written.empty()) into.written = written;
      into.pagenos.insert(into.pagenos.end(), name.pagenos.begin(), name.pagenos.end());
    }
    for (auto& [key, name] : out) {
      // A run's pages come in the text's order: sorted but where runs were joined.
      if (!std::is_sorted(name.pagenos.begin(), name.pagenos.end())) std::sort(name.pagenos.begin(), name.pagenos.end());
      name.pagenos.erase(std::unique(name.pagenos.begin(), name.pagenos.end()), name.pagenos.end());
    }
  }

  // Each capitalised word of it is capitalised in most of its uses within sentences.
  bool is_name(std::string_view key) const {
    for (std::size_t at = 0; at <= key.size();) {
      const std::size_t end = std::min(key.find(' ', at), key.size());
      const std::string_view word = key.substr(at, end - at);
      const bool last = end == key.size();
      at = end + 1;
      if (joins_name(word) && !last) continue;
      const Counts* c = counts_[shard_of(WordTable<Counts>::hash_of(word))].find(word);
      if (!c) return false;
      // The last word of a name is capitalised in most of its uses, a word before it in
      // a fifth at least (Holy Ghost), which the words that begin clauses are not.
      if (c->capital * (last ? 2 : 5) <= c->open) return false;
    }
    return true;
  }

  static std::string pages_text(std::uint64_t pages) {
    return std::to_string(pages) + (pages == 1 ? " page" : " pages");
  }

  // A bare word where the text writes it in letters A to Z, else the entry and its word.
  static std::string entry_of_word(std::string_view word, const Counts& c) {
    const std::string form = c.small_form.empty() ? recased(c.any_form, false) : c.small_form;
    const bool plain = std::all_of(form.begin(), form.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    });
    return plain ? form : form + ": " + std::string(word);
  }

  // The words' counts in shards, each joined with the later readers' apart: by the high
  // bits of the hash, since its low bits choose the word's slot in its shard.
  static std::size_t shard_of(std::uint32_t hash) { return hash >> (32 - shard_bits); }
  std::vector<WordTable<Counts>> counts_ = std::vector<WordTable<Counts>>(count_shards, WordTable<Counts>(512));
  std::unordered_map<std::string, Name> names_;
  std::vector<const std::string*> name_order_;  // its keys
  std::vector<Taken> run_;
  std::string key_;  // the run's, kept for its room
  bool run_at_sentence_ = false;
  std::uint16_t page_ = 0;  // of the run's last word
};

}  // namespace

std::uint64_t suggest_terms(SourceFile& source, std::string_view name, const SuggestSettings& settings,
                            const OmittedWords& omit, const TextSink& out, unsigned jobs) {
  std::vector<std::unique_ptr<Suggester>> parts;
  std::vector<WordPart*> readers;
  for (unsigned n = text_parts(source, settings.pages, jobs); parts.size() < n;) {
    parts.push_back(std::make_unique<Suggester>());
    readers.push_back(parts.back().get());
  }
  LatinReading reading;
  read_text_words(source, name, settings.pages, readers, reading);
  for (const std::unique_ptr<Suggester>& part : parts) part->end();
  // Each shard of the counts, and the names, joined in the text's order at once.
  run_at_once(count_shards + 1, joining_threads, [&parts](std::size_t task) {
    for (std::size_t later = 1; later < parts.size(); ++later) {
      task < count_shards ? parts[0]->join_counts(*parts[later], task) : parts[0]->join_names(*parts[later]);
    }
  });
  const Suggester& suggester = *parts[0];
  out("# Entries suggested for " + std::string(name) + ": edit them, then print the index with\n#   tqprint --terms FILE --text " +
      std::string(name) + "\n\n");
  suggester.write(settings, omit, out);
  return reading.cut_words;
}

}  // namespace tq
