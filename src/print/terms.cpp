#include "print/terms.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/failure.h"
#include "print/omit_list.h"
#include "words/textwords.h"
#include "print/term_refs.h"
#include "common/utf8.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_letter); }

// U+FDD0 to U+FDEF and the last two of every plane: XML 1.0 forbids U+FFFE and U+FFFF,
// and HTML refuses all of them.
bool is_noncharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

// A character of a line, and whether a backslash made it plain.
struct Char {
  char c;
  bool plain;
};
using Chars = std::vector<Char>;

// What is wrong with a line; caught by the file's reader, which goes on to the next.
struct LineError {
  std::string what;
};

// One line of the file, read into an entry.
class TermsLine {
 public:
  [[noreturn]] void fail(const std::string& what) const { throw LineError{what}; }

  // The entry of a line that holds one (trimmed, not a comment).
  Term read(std::string_view line, std::size_t line_no) {
    line_no_ = line_no;
    check_text(line);
    const Chars chars = unescaped(line);
    std::vector<std::size_t> cuts;  // the plain semicolons
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (chars[i].c == ';' && !chars[i].plain) cuts.push_back(i);
    }
    cuts.push_back(chars.size());
    bool has_colon = false;
    Term t = entry(chars, cuts.front(), has_colon);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) t.refs.push_back(ref(text_of(chars, cuts[k] + 1, cuts[k + 1])));
    // Without a colon, a line is a word of the index on its own, or with cross-references
    // an entry with no pages of its own.
    if (!has_colon && t.refs.empty()) {
      if (is_word(t.text)) {
        t.words.push_back({index_word(t.text), true, line_no_});
        return t;
      }
      fail("'" + t.text + "' is not a word of letters A to Z: write the entry, a colon and its index words (" + t.text +
           ": WORD...)");
    }
    return t;
  }

 private:
  // Refuses what no writer can print: bytes that are not UTF-8, control characters (a
  // carriage return that ends no line among them), noncharacters.
  void check_text(std::string_view line) const {
    if (utf8_fault(line) != line.size()) fail("not UTF-8 text: save the file as UTF-8");
    std::size_t at = 0;
    char32_t cp = 0;
    while (next_code_point(line, at, cp)) {
      if ((cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp <= 0x9F)) fail("a control character in the line");
      if (is_noncharacter(cp)) fail(code_point_name(cp) + " is not a character: XML and HTML refuse it");
    }
  }

  Chars unescaped(std::string_view line) const {
    Chars out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\') {
        out.push_back({line[i], false});
      } else if (i + 1 < line.size()) {
        out.push_back({line[++i], true});
      } else {
        fail("a backslash ends the line: write \\\\ for a backslash");
      }
    }
    return out;
  }

  // The characters from..to as text: trimmed, every run of blanks one blank.
  static std::string text_of(const Chars& chars, std::size_t from, std::size_t to) {
    std::string out;
    bool blank = false;
    for (std::size_t i = from; i < to; ++i) {
      if (is_blank(chars[i].c)) {
        blank = !out.empty();
      } else {
        if (blank) out += ' ';
        blank = false;
        out += chars[i].c;
      }
    }
    return out;
  }

  // The entry's text and words: the characters before the first semicolon.
  Term entry(const Chars& chars, std::size_t end, bool& has_colon) const {
    Term t;
    t.line = line_no_;
    std::size_t colon = end;
    for (std::size_t i = 0; i < end && colon == end; ++i) {
      if (chars[i].c == ':' && !chars[i].plain) colon = i;
    }
    has_colon = colon < end;
    t.text = text_of(chars, 0, colon);
    if (t.text.empty()) fail("no entry before the " + std::string(has_colon ? "colon" : "semicolon"));
    if (has_colon) t.words = items(chars, colon + 1, end);
    return t;
  }

  // The items after the colon: index words and double-quoted phrases, alternatives
  // where blanks part them, all of them where " & " joins them.
  std::vector<TermWord> items(const Chars& chars, std::size_t from, std::size_t to) const {
    std::vector<TermWord> out;
    bool joins = false;  // an & before the next item
    for (std::size_t i = from; i < to;) {
      if (is_blank(chars[i].c)) {
        ++i;
        continue;
      }
      const bool quoted = chars[i].c == '"' && !chars[i].plain;
      std::size_t end = i + 1;
      while (end < to && (quoted ? chars[end].c != '"' || chars[end].plain : !is_blank(chars[end].c))) ++end;
      if (quoted && end == to) fail("a phrase is not closed: end it with a double quote");
      const std::string token = text_of(chars, quoted ? i + 1 : i, end);
      i = quoted ? end + 1 : end;
      if (!quoted && token == "&") {
        if (out.empty() || joins) fail("'&' joins two items: give a word or a phrase on each side of it");
        joins = true;
        continue;
      }
      if (joins) out.back().with_next = true;
      joins = false;
      out.push_back(quoted ? phrase(token) : word(token));
    }
    if (joins) fail("'&' joins two items: give a word or a phrase on each side of it");
    return out;
  }

  TermWord word(const std::string& w) const {
    if (!is_word(w)) fail("'" + w + "' is not an index word: an index word is letters A to Z alone");
    return {index_word(w), false, line_no_};
  }

  // A phrase: its words as the index forms them, one blank between them.
  TermWord phrase(const std::string& text) const {
    TermWord t{"", false, line_no_};
    t.phrase = true;
    t.written = text;
    read_piece_words(text, [&](const TextWord& w) {
      if (!t.word.empty()) t.word += ' ';
      t.word += w.word;
    });
    if (t.word.empty()) fail("the phrase \"" + text + "\" has no word: give its words between the quotes");
    return t;
  }

  // "see ENTRY" or "see also ENTRY", the words in any case.
  TermRef ref(const std::string& text) const {
    const auto starts_with_word = [](std::string_view s, std::string_view word) {
      if (s.size() < word.size()) return false;
      for (std::size_t i = 0; i < word.size(); ++i) {
        if ((s[i] | 0x20) != word[i]) return false;
      }
      return s.size() == word.size() || s[word.size()] == ' ';
    };
    TermRef r;
    r.line = line_no_;
    std::string_view rest = text;
    if (!starts_with_word(rest, "see")) fail("after a semicolon comes 'see' or 'see also' and an entry");
    rest.remove_prefix(std::min<std::size_t>(4, rest.size()));
    if (starts_with_word(rest, "also")) {
      r.also = true;
      rest.remove_prefix(std::min<std::size_t>(5, rest.size()));
    }
    if (rest.empty()) fail("'" + text + "' names no entry");
    r.target = rest;
    return r;
  }

  std::size_t line_no_ = 0;
};

// Another line's words, references and sub-entries given to the entry of the same text.
void merge_into(Term& into, Term&& more) {
  into.words.insert(into.words.end(), more.words.begin(), more.words.end());
  into.refs.insert(into.refs.end(), more.refs.begin(), more.refs.end());
  for (Term& sub : more.subs) into.subs.push_back(std::move(sub));
}

using Place = std::vector<std::size_t>;

// The file's lines put together into entries, at the levels their indentation gives them.
class TermsFile {
 public:
  void add(std::string_view line, std::size_t line_no) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return;
    try {
      const std::size_t level = level_of(line.substr(0, first));
      Term t;
      try {
        t = TermsLine().read(line.substr(first), line_no);
      } catch (const LineError& e) {
        // Kept in its place with no text, so that the lines under it stay under it.
        errors_.push_back({line_no, e.what});
        t = Term{};
      }
      place(std::move(t), level, line.substr(0, first));
    } catch (const LineError& e) {
      errors_.push_back({line_no, e.what});
    }
  }

  std::vector<Term>& mains() { return mains_; }
  std::vector<TermsError>& errors() { return errors_; }

 private:
  // The level of a line with this indentation, given the lines above.
  std::size_t level_of(std::string_view indent) const {
    if (indent.empty()) return 0;
    if (open_.empty()) throw LineError{"an indented line is a sub-entry, and no main entry comes before it"};
    for (std::size_t k = 1; k < indents_.size(); ++k) {
      if (indents_[k] == indent) return k;
    }
    if (!indent.starts_with(indents_.back())) {
      throw LineError{"the indentation matches no level above: indent a sub-entry with the same blanks and tabs as "
                      "the sub-entries above it"};
    }
    if (indents_.size() == max_levels) {
      throw LineError{"a fourth level: an index has main entries, their sub-entries and theirs, no deeper"};
    }
    return indents_.size();
  }

  void place(Term t, std::size_t level, std::string_view indent) {
    const Place parent(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(level));
    std::vector<Term>& list = children(parent);
    const auto [it, is_new] = at_[parent].try_emplace(t.text, list.size());
    if (is_new) {
      list.push_back(std::move(t));
    } else {
      merge_into(list[it->second], std::move(t));
    }
    open_.resize(level);
    open_.push_back(it->second);
    indents_.resize(level);
    indents_.emplace_back(indent);
  }

  std::vector<Term>& children(const Place& parent) {
    std::vector<Term>* list = &mains_;
    for (const std::size_t i : parent) list = &(*list)[i].subs;
    return *list;
  }

  std::vector<Term> mains_;
  std::map<Place, std::unordered_map<std::string, std::size_t>> at_;  // by the parent's place, then by text
  Place open_;                        // the entry of each level that lines below go under
  std::vector<std::string> indents_;  // the indentation of each of those levels
  std::vector<TermsError> errors_;
};

}  // namespace

std::vector<Term> read_terms(std::string_view text, std::string_view name, const TextSink& report) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // the byte-order mark some editors write
  TermsFile file;
  std::size_t line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_no;
    if (line.ends_with('\r')) line.remove_suffix(1);
    file.add(line, line_no);
  }
  link_refs(file.mains(), file.errors());
  std::vector<TermsError>& errors = file.errors();
  if (errors.empty()) return std::move(file.mains());
  std::stable_sort(errors.begin(), errors.end(),
                   [](const TermsError& a, const TermsError& b) { return a.line < b.line; });
  std::size_t lines = 0;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    report(std::string(name) + ":" + std::to_string(errors[i].line) + ": " + errors[i].what);
    lines += i == 0 || errors[i].line != errors[i - 1].line;
  }
  const std::string count = lines == 1 ? "a line" : std::to_string(lines) + " lines";
  throw Failure(std::string(name) + ": " + count + " to mend: nothing is printed", status_failed);
}

}  // namespace tq
