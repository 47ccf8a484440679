#include "words/scanner.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "words/trims.h"

namespace tq {

namespace {

enum CharClass : unsigned char { other, hyphen, apostrophe, letter };

constexpr std::array<CharClass, 256> make_classes() {
  std::array<CharClass, 256> cls{};
  for (int c = 'A'; c <= 'Z'; ++c) cls[static_cast<std::size_t>(c)] = letter;
  for (int c = 'a'; c <= 'z'; ++c) cls[static_cast<std::size_t>(c)] = letter;
  cls['-'] = hyphen;
  cls['\''] = apostrophe;
  return cls;
}
constexpr std::array<CharClass, 256> classes = make_classes();

bool is_ivx(char c) { return c == 'I' || c == 'V' || c == 'X'; }

// A letter past the room of a long word: keep its first 20 letters and slide its last
// two along.
void slide_letter(ScanState& st, char upper) {
  if (!is_ivx(st.compilestr[word_len])) st.dropped_not_roman = true;
  st.compilestr[word_len] = st.compilestr[word_len + 1];
  st.compilestr[word_len + 1] = upper;
}

// Called for a word of at least one letter; an empty word passes the trim and the
// tests unchanged and is never filed.
void complete_word(ScanState& st, const OmitList& omit, Buckets& buckets, const RunSettings& s) {
  char* word = st.compilestr.data();
  if (st.apos_flag) {
    cut_contr(word);
    const std::size_t cut = std::strlen(word);
    std::memset(word + cut, 0, st.len - cut);
    st.len = cut;
    st.apos_flag = false;
  }
  // Words of one or two letters are dropped whatever the tests say; a word longer
  // than any entry is in no omit list, and one whose first letter is not I, V or X is
  // no numeral.
  const bool keep = st.len > 2 &&
                    !(st.len <= article_chars && isarticle(omit, word)) &&
                    !(is_ivx(word[0]) && !st.dropped_not_roman && isroman(word));
  if (keep) {
    wrec pair;
    for (std::size_t i = 0; i < word_len; ++i) pair.word[i] = word[i] != '\0' ? word[i] : ' ';
    pair.word[word_len] = '\0';
    pair.pnum = st.pagestr;
    fileinarray(buckets, s, pair);
  }
  std::memset(word, 0, st.len);  // only the word's own letters are not zero
  st.len = 0;
  st.dropped_not_roman = false;
}

void advance_page(ScanState& st, RunSettings& s) {
  ++s.pageno;
  st.pagestr = format_page(s.pageno);
  char msg[16];
  const int n = std::snprintf(msg, sizeof msg, "\rPage: %d", shown_page(s.pageno));
  say(std::string_view(msg, static_cast<std::size_t>(n)));
  st.lineno = 1;
}

void count_page(ScanState& st, RunSettings& s, char c) {
  if (s.lines_flag && c == '\n') {
    st.lineno = static_cast<std::int16_t>(st.lineno + 1);
    if (st.lineno == static_cast<std::int16_t>(s.linesperpage + 1)) advance_page(st, s);
  }
  if (c == '\f') advance_page(st, s);
}

}  // namespace

ScanState start_scan(const RunSettings& s) {
  ScanState st;
  st.pagestr = format_page(s.pageno);
  return st;
}

void scan(TextReader& readfile, ScanState& st, RunSettings& s, const OmitList& omit,
          Buckets& buckets) {
  // The end of the data completes the last word and goes through page counting like any
  // other character that is not a letter: it comes last as a NUL, which starts no page.
  static constexpr char end_of_data[] = {'\0', '\0'};  // and the NUL that ends a chunk
  for (bool more = true; more;) {
    std::string_view chunk = readfile.chunk();
    if (chunk.empty()) {
      chunk = std::string_view(end_of_data, 1);
      more = false;
    }
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p != end) {
      const char c = *p++;
      switch (classes[static_cast<unsigned char>(c)]) {
        case letter: {
          // The rest of the run of letters in one go, the count kept in a register:
          // every letter stored could otherwise alias it. The NUL after the chunk
          // ends the run there.
          std::size_t len = st.len;
          char* const word = st.compilestr.data();
          for (char l = c;; l = *p++) {
            if (len < held_letters) [[likely]] {
              word[len++] = static_cast<char>(l & ~0x20);
            } else {
              slide_letter(st, static_cast<char>(l & ~0x20));
            }
            if (classes[static_cast<unsigned char>(*p)] != letter) break;
          }
          st.len = len;
          break;
        }
        case hyphen:
          break;
        case apostrophe:
          st.apos_flag = true;
          break;
        case other:
          if (st.len > 0) {
            complete_word(st, omit, buckets, s);
          } else {
            st.apos_flag = false;
          }
          count_page(st, s, c);
          break;
      }
    }
  }
}

}  // namespace tq
