/*
 * Turns the text of each "see" or "see also" into the place of the entry it names. One pass
 * numbers the entries and files them under their parent by text and by folded key; a second looks
 * up each reference and writes TermRef::to; a last one walks the references between entries that
 * have neither words nor sub-entries, looking for circles. The order matters, as a reference may
 * name an entry further down the file. Errors are appended as they are found, not in line order,
 * which read_terms sorts out afterwards.
 */
#include "print/term_refs.h"

#include <map>
#include <optional>
#include <string_view>

#include "print/sortkey.h"

namespace tq {

namespace {

using Place = std::vector<std::size_t>;

std::string trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// True when short_word is long_word with one letter taken out.
bool one_letter_less(std::string_view long_word, std::string_view short_word) {
  if (long_word.size() != short_word.size() + 1) return false;
  std::size_t i = 0;
  while (i < short_word.size() && long_word[i] == short_word[i]) ++i;
  // For "allso" and "also" the loop stops at i = 2, and "so" is left on both sides.
  return long_word.substr(i + 1) == short_word.substr(i);
}

// "also" with one letter changed, added, taken out, or two side by side swapped.
bool mistyped_also(std::string_view text) {
  std::string w;
  for (const char c : text.substr(0, text.find(' '))) w += static_cast<char>(c | 0x20);
  constexpr std::string_view also = "also";
  // Without a blank nothing follows the word, so it is taken as an entry's text, not as a mistyped
  // "also".
  if (w == also || text.find(' ') == std::string_view::npos) return false;
  if (w.size() != also.size()) return one_letter_less(w, also) || one_letter_less(also, w);
  std::size_t first = 0;
  while (w[first] == also[first]) ++first;
  std::size_t last = also.size() - 1;
  while (w[last] == also[last]) --last;
  // For "alos", first is 2 and last is 3, and the two letters match crosswise: a swap.
  return first == last || (last == first + 1 && w[first] == also[last] && w[last] == also[first]);
}

// Every entry once, by a number of its own: its place, its name in messages ("Main, sub")
// and the entries it sees only, when it has no pages of its own.
struct Node {
  // Points into the caller's lists, which must not grow or move while the linker works.
  Term* term;
  // Indices from the main entries down: {2, 0} is the first sub-entry of the third main entry.
  Place place;
  std::string name;
  std::vector<std::size_t> sees;
};

class RefLinker {
 public:
  RefLinker(std::vector<Term>& mains, std::vector<TermsError>& errors) : errors_(errors) {
    number(mains, {}, "");
    for (Node& n : nodes_) {
      for (TermRef& r : n.term->refs) link(n, r);
    }
    find_circles();
  }

 private:
  void number(std::vector<Term>& list, const Place& parent, const std::string& prefix) {
    // The reference outlasts the recursion below, since a std::map does not move its elements when
    // others are added.
    auto& by_key = keys_[parent];
    for (std::size_t i = 0; i < list.size(); ++i) {
      Place place = parent;
      place.push_back(i);
      at_[place] = nodes_.size();
      nodes_.push_back({&list[i], place, prefix + list[i].text, {}});
      texts_[parent].try_emplace(list[i].text, i);
      const auto [it, is_new] = by_key.try_emplace(folded_key(list[i].text), i);
      // Where two entries share a key, the lesser text takes it whatever their order in the file:
      // of "log" and "Log", "Log".
      if (!is_new && list[i].text < list[it->second].text) it->second = i;
      number(list[i].subs, place, prefix + list[i].text + ", ");
    }
  }

  // The entry under parent that text names: by its text, by its key, or as "Main, sub",
  // Main one of parent's own entries.
  bool find(const Place& parent, std::string_view text, Place& out) const {
    if (const auto at = child(parent, text)) return out = with(parent, *at), true;
    // A parent at the second level has children at the deepest, so nothing can follow another
    // comma.
    if (parent.size() + 1 >= max_levels) return false;
    // An entry's own text may hold commas, so each one is tried as the divider, the leftmost
    // first.
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', comma + 1)) {
      const auto head = child(parent, trimmed(text.substr(0, comma)));
      if (head && find(with(parent, *head), trimmed(text.substr(comma + 1)), out)) return true;
    }
    return false;
  }

  std::optional<std::size_t> child(const Place& parent, std::string_view text) const {
    // The exact text goes first, so that entries differing only in case can each be named.
    if (const auto at = find_child(texts_, parent, std::string(text))) return at;
    return find_child(keys_, parent, folded_key(text));
  }

  template <typename Maps, typename Key>
  static std::optional<std::size_t> find_child(const Maps& maps, const Place& parent, const Key& key) {
    const auto list = maps.find(parent);
    if (list == maps.end()) return std::nullopt;
    const auto at = list->second.find(key);
    if (at == list->second.end()) return std::nullopt;
    return at->second;
  }

  static Place with(Place p, std::size_t i) {
    p.push_back(i);
    return p;
  }

  void link(Node& n, TermRef& r) {
    const std::string see = (r.also ? "see also " : "see ") + r.target;
    if (!find({}, r.target, r.to)) {
      if (!r.also && mistyped_also(r.target)) {
        error(r.line, n.name + ": '" + see + "' names no entry: write 'see also' for a reference to look under as well");
      }
      // No error otherwise: r.to stays empty, and the printer reports the reference and leaves it
      // out.
      return;
    }
    if (r.to == n.place) {
      error(r.line, n.name + ": '" + see + "' refers to the entry itself");
      r.to.clear();
    } else if (sees_only(*n.term)) {
      n.sees.push_back(at_.at(r.to));
    }
  }

  static bool sees_only(const Term& t) { return t.words.empty() && t.subs.empty(); }

  // Each circle of references between entries with no pages of their own, reported at the
  // entry it was found to lead back to.
  void find_circles() {
    enum Mark { unseen, on_path, done };
    std::vector<Mark> marks(nodes_.size(), unseen);
    for (std::size_t start = 0; start < nodes_.size(); ++start) {
      if (marks[start] != unseen) continue;
      std::vector<std::pair<std::size_t, std::size_t>> path{{start, 0}};  // a node, its next reference
      marks[start] = on_path;
      while (!path.empty()) {
        // These refer into path, so next must be advanced before the push_back below, which may
        // move the elements.
        auto& [node, next] = path.back();
        if (next == nodes_[node].sees.size()) {
          marks[node] = done;
          path.pop_back();
          continue;
        }
        const std::size_t to = nodes_[node].sees[next++];
        if (marks[to] == on_path) {
          report_circle(path, to);
        } else if (marks[to] == unseen && sees_only(*nodes_[to].term)) {
          marks[to] = on_path;
          path.push_back({to, 0});
        }
      }
    }
  }

  void report_circle(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::size_t to) {
    // The entry is marked as on the path, so the search ends. With A, B, C on the path and C
    // seeing B, from stops at 2 and only C is listed as the way back to B.
    std::size_t from = path.size();
    while (path[from - 1].first != to) --from;
    std::string through;
    for (std::size_t k = from; k < path.size(); ++k) {
      const Node& n = nodes_[path[k].first];
      through += (through.empty() ? "" : ", ") + n.name + " (line " + std::to_string(n.term->line) + ")";
    }
    const Node& n = nodes_[to];
    error(n.term->line, n.name + ": its references lead back to it through " + through +
                            ", and none of them has pages of its own");
  }

  void error(std::size_t line, std::string what) { errors_.push_back({line, std::move(what)}); }

  std::vector<TermsError>& errors_;
  std::vector<Node> nodes_;
  std::map<Place, std::size_t> at_;
  std::map<Place, std::map<std::string, std::size_t>> texts_;
  std::map<Place, std::map<std::u32string, std::size_t>> keys_;
};

}  // namespace

// The constructor does all the work; the results stay in mains and errors.
void link_refs(std::vector<Term>& mains, std::vector<TermsError>& errors) { RefLinker(mains, errors); }

}  // namespace tq
