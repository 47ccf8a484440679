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

void add_letter(ScanState& st, char upper) {
  if (st.len < held_letters) {
    st.compilestr[st.len++] = upper;
    return;
  }
  // A long word: keep its first 20 letters and slide its last two along.
  if (!is_ivx(st.compilestr[word_len])) st.dropped_not_roman = true;
  st.compilestr[word_len] = st.compilestr[word_len + 1];
  st.compilestr[word_len + 1] = upper;
}

void complete_word(ScanState& st, const OmitList& omit, Buckets& buckets, const RunSettings& s) {
  if (st.len == 0) {  // the trim and the tests change nothing in an empty word
    st.apos_flag = false;
    return;
  }
  char* word = st.compilestr.data();
  word[st.len] = '\0';
  if (st.apos_flag) {
    cut_contr(word);
    st.len = std::strlen(word);
    st.apos_flag = false;
  }
  // Words of one or two letters are dropped whatever the tests say.
  const bool keep = st.len > 2 && !isarticle(omit, word) &&
                    !(!st.dropped_not_roman && isroman(word));
  if (keep) {
    std::array<char, word_len + 1> filed;
    filed.fill(' ');
    std::memcpy(filed.data(), word, st.len < word_len ? st.len : word_len);
    filed[word_len] = '\0';
    fileinarray(buckets, s, filed.data(), st.pagestr.data());
  }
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
  for (std::string_view chunk = readfile.chunk(); !chunk.empty(); chunk = readfile.chunk()) {
    for (const char c : chunk) {
      switch (classes[static_cast<unsigned char>(c)]) {
        case letter:
          add_letter(st, static_cast<char>(c & ~0x20));
          break;
        case hyphen:
          break;
        case apostrophe:
          st.apos_flag = true;
          break;
        case other:
          complete_word(st, omit, buckets, s);
          count_page(st, s, c);
          break;
      }
    }
  }
  complete_word(st, omit, buckets, s);  // the end of the data completes the last word
}

}  // namespace tq
