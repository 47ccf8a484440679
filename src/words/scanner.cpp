#include "words/scanner.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "words/trims.h"

namespace tq {

namespace {

// The reader's guarantee that the letter steps rely on: they read up to a block past
// the last letter of a run, and the NUL that ends every chunk ends every run.
static_assert(chunk_slack >= letter_block);
static_assert(omit_word_room <= held_letters + letter_block);

// The bytes a completed word is cleared with: its letters are within them.
constexpr std::size_t word_clear = 24;

// passed: a hyphen, or a carriage return the reader left in place; neither ends a word.
enum CharClass : unsigned char { other, passed, apostrophe, letter };

constexpr std::array<CharClass, 256> make_classes() {
  std::array<CharClass, 256> cls{};
  for (int c = 'A'; c <= 'Z'; ++c) cls[static_cast<std::size_t>(c)] = letter;
  for (int c = 'a'; c <= 'z'; ++c) cls[static_cast<std::size_t>(c)] = letter;
  cls['-'] = passed;
  // Fast because a source read with its carriage returns in place is not moved a line
  // at a time to drop them: the scan passes over them, as the reader would have.
  cls['\r'] = passed;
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

// Adds a run of letters to the word and returns where the run ends. A run that fits
// the room is stored as one block; the letters of a long word go one by one.
const char* take_letters(ScanState& st, const char* p) {
  const std::size_t n = letter_run(p);
  if (n <= letter_block && st.len + n <= held_letters) [[likely]] {
    store_upper(st.compilestr.data() + st.len, p, n);
    st.len += n;
    return p + n;
  }
  for (const char* const end = p + n; p != end; ++p) {
    const char upper = static_cast<char>(*p & ~0x20);
    if (st.len < held_letters) {
      st.compilestr[st.len++] = upper;
    } else {
      slide_letter(st, upper);
    }
  }
  return p;
}

// Eight bytes of letters and zeros with each zero made a blank: a byte's top bit is set
// by adding 0x7F only when it is not zero, as no letter carries into the next byte.
std::uint64_t blank_filled(std::uint64_t eight) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  const std::uint64_t not_zero = ((eight + 0x7F * ones) >> 7) & ones;
  return eight | (not_zero ^ ones) * ' ';
}

// The pair the word is filed as: its first 20 letters blank-filled, and the page. The
// word field is filled eight bytes at a time, the last step overlapping the one before.
wrec pair_of(const char* word, const PageStr& pagestr) {
  wrec pair;
  for (const std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{12}}) {
    std::uint64_t eight;
    std::memcpy(&eight, word + at, 8);
    eight = blank_filled(eight);
    std::memcpy(pair.word.data() + at, &eight, 8);
  }
  pair.word[word_len] = '\0';
  pair.pnum = pagestr;
  return pair;
}

// Words of one or two letters are dropped whatever the tests say; a word longer than any
// entry is in no omit list, and one whose first letter is not I, V or X is no numeral.
bool is_kept(const ScanState& st, const OmitList& omit) {
  const char* word = st.compilestr.data();
  return st.len > 2 && !(st.len <= article_chars && omit_listed(omit, word)) &&
         !(is_ivx(word[0]) && !st.dropped_not_roman && isroman(word));
}

void trim_contraction(ScanState& st) {
  char* word = st.compilestr.data();
  cut_contr(word);
  const std::size_t cut = std::strlen(word);
  std::memset(word + cut, 0, st.len - cut);
  st.len = cut;
}

// Called for a word of at least one letter; an empty word passes the trim and the
// tests unchanged and is never filed.
void complete_word(ScanState& st, const OmitList& omit, Buckets& buckets, const RunSettings& s) {
  if (st.apos_flag) {
    trim_contraction(st);
    st.apos_flag = false;
  }
  if (is_kept(st, omit)) fileinarray(buckets, s, pair_of(st.compilestr.data(), st.pagestr));
  // Only the word's own letters are not zero: a clear of fixed length is a few stores.
  static_assert(held_letters <= word_clear && word_clear <= held_letters + letter_block);
  std::memset(st.compilestr.data(), 0, word_clear);
  st.len = 0;
  st.dropped_not_roman = false;
}

void advance_page(ScanState& st, RunSettings& s) {
  ++s.pageno;
  static constexpr std::string_view lead = "\rPage: ";
  std::array<char, lead.size() + decimal_room> msg;
  lead.copy(msg.data(), lead.size());
  const std::size_t n = put_decimal(shown_page(s.pageno), std::span(msg).subspan<lead.size(), decimal_room>());
  st.pagestr = page_of_decimal(std::string_view(msg.data() + lead.size(), n));
  say(std::string_view(msg.data(), lead.size() + n));
  st.lineno = 1;
}

void count_page(ScanState& st, RunSettings& s, char c) {
  if (s.lines_flag && c == '\n') {
    st.lineno = static_cast<std::int16_t>(st.lineno + 1);
    if (st.lineno == static_cast<std::int16_t>(s.linesperpage + 1)) advance_page(st, s);
  }
  if (c == '\f') advance_page(st, s);
}

// A character that is not a letter, a hyphen or an apostrophe ends the word, then counts
// for the page.
void end_word(ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets, char c) {
  if (st.len > 0) {
    complete_word(st, omit, buckets, s);
  } else {
    st.apos_flag = false;
  }
  count_page(st, s, c);
}

// One chunk of the text, ended by the reader's NUL.
void scan_chunk(std::string_view chunk, ScanState& st, RunSettings& s, const OmitList& omit,
                Buckets& buckets) {
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  while (p != end) {
    const char c = *p;
    switch (classes[static_cast<unsigned char>(c)]) {
      case letter:
        p = take_letters(st, p);
        break;
      case passed:
        ++p;
        break;
      case apostrophe:
        st.apos_flag = true;
        ++p;
        break;
      case other:
        end_word(st, s, omit, buckets, c);
        ++p;
        break;
    }
  }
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
    scan_chunk(chunk, st, s, omit, buckets);
  }
  // The end of the data completes the last word and goes through page counting like any
  // other character that is not a letter, as a NUL, which starts no page.
  end_word(st, s, omit, buckets, '\0');
}

}  // namespace tq
