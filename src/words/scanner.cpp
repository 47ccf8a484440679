#include "words/scanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "words/blockmasks.h"
#include "words/pagecount.h"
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

template <typename Bytes>
Bytes bytes_at(const char* p) {
  Bytes b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

void set_page(ScanState& st, const PageStr& pagestr) {
  st.pagestr = pagestr;
  st.page_rest = rest_of("\0\0\0", pagestr.data());
}

// The pair the word is filed as: its first 20 letters with the zeros after them, and
// the page.
HeldPair pair_of(const ScanState& st) {
  const char* word = st.compilestr.data();
  return {bytes_at<std::uint64_t>(word), bytes_at<std::uint64_t>(word + 8), rest_of(word + 16, st.pagestr.data())};
}

// Whether a word is kept, from the three answers: added up, so that the compiler makes
// one branch of them. A branch on each would follow the text, which mixes kept and
// dropped words at random.
bool keeps(std::size_t len, bool listed, bool roman) { return int{len > 2} + int{!listed} + int{!roman} == 3; }

// Words of one or two letters are dropped whatever the tests say. A word longer than any
// entry is in no omit list, as its key shows; one that is longer than a block is tested
// for a numeral a letter at a time.
bool is_kept(const ScanState& st, const OmitList& omit) {
  const char* word = st.compilestr.data();
  const bool roman = st.len <= letter_block ? all_roman(word)
                                            : is_ivx(word[0]) && !st.dropped_not_roman && isroman(word);
  return keeps(st.len, omit_listed(omit, word) != 0, roman);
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
  if (is_kept(st, omit)) file_pair(buckets, s, pair_of(st));
  // Only the word's own letters are not zero: a clear of fixed length is a few stores.
  static_assert(held_letters <= word_clear && word_clear <= held_letters + letter_block);
  std::memset(st.compilestr.data(), 0, word_clear);
  st.len = 0;
  st.dropped_not_roman = false;
}

// The page just begun: its page string, and its page message unless they are off. Not
// inline: a page begins seldom, and inlined into the scan's loops it costs their words.
[[gnu::noinline]] void show_page(ScanState& st, const RunSettings& s) {
  static constexpr std::string_view lead = "\rPage: ";
  std::array<char, lead.size() + decimal_room> msg;
  lead.copy(msg.data(), lead.size());
  const std::size_t n = put_decimal(shown_page(s.pageno), std::span(msg).subspan<lead.size(), decimal_room>());
  set_page(st, page_of_decimal(std::string_view(msg.data() + lead.size(), n)));
  if (s.page_messages) say(std::string_view(msg.data(), lead.size() + n));
}

void count_page(ScanState& st, RunSettings& s, char c) {
  if (count_page_byte(c, s, s.pageno, st.lineno)) show_page(st, s);
}

}  // namespace

// The byte loop and the end of a word, which the plain form of the scan is made of too
// (scanner_plain.cpp).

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

// One byte at a time: the bytes from p to end, or up to and with the first byte that
// ends a word when to_word_end is set. Returns where it stopped.
const char* scan_bytes(const char* p, const char* const end, bool to_word_end, ScanState& st, RunSettings& s,
                       const OmitList& omit, Buckets& buckets) {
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
        if (to_word_end) return p;
        break;
    }
  }
  return p;
}

namespace {

// A word of at most letter_block letters, begun and ended in one block, with no
// apostrophe before it since the last word ended. Fast because the word is tested and
// filed as two numbers, never stored in compilestr and cleared again.
void complete_short(const char* p, std::size_t n, bool roman, const ScanState& st, RunSettings& s,
                    const OmitList& omit, Buckets& buckets) {
  std::array<char, letter_block> word;
  store_upper(word.data(), p, n);
  const auto first8 = bytes_at<std::uint64_t>(word.data());
  const auto next8 = bytes_at<std::uint64_t>(word.data() + 8);
  const bool listed = omit_key_listed(omit, OmitKey{first8, next8});
  if (keeps(n, listed, roman)) file_pair(buckets, s, HeldPair{first8, next8, st.page_rest});
}

// A word of two runs of letters ("well-known"), or of one or two with an apostrophe
// among its bytes ("don't", "ships'"), at most letter_block letters in all, begun and
// ended in one block. Fast because it is put together from its runs and trimmed in a
// buffer of its own, not taken a byte at a time, then tested and filed as a short word.
void complete_runs(const char* first, std::size_t run, const char* second, std::size_t run2, bool trim,
                   const ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets) {
  std::array<char, 2 * letter_block> word{};
  store_upper(word.data(), first, run);
  if (run2 > 0) store_upper(word.data() + run, second, run2);
  std::size_t n = run + run2;
  if (trim) {
    // The trim moves the word's end forward over one or two letters, or none; the
    // letters it passes are cleared, as the word's numbers take 16 bytes.
    cut_contr(word.data());
    const std::size_t cut = std::strlen(word.data());
    std::memset(word.data() + cut, 0, n - cut);
    n = cut;
  }
  if (n <= 2) return;
  const auto first8 = bytes_at<std::uint64_t>(word.data());
  const auto next8 = bytes_at<std::uint64_t>(word.data() + 8);
  const bool listed = omit_key_listed(omit, OmitKey{first8, next8});
  if (keeps(n, listed, all_roman(word.data()))) file_pair(buckets, s, HeldPair{first8, next8, st.page_rest});
}

// The bytes of a block from one that ends a word to the next such byte: the word is the
// letters among them. A run of letters alone, without an apostrophe, is taken at once;
// two runs, or an apostrophe, are put together in a buffer; any other is taken a byte
// at a time.
void complete_joined(const char* p, std::size_t n, const BlockMasks& m, int at, ScanState& st, RunSettings& s,
                     const OmitList& omit, Buckets& buckets) {
  std::uint64_t letters = m.letters >> at;
  const std::uint64_t apostrophes = m.apostrophes >> at;
  const std::uint64_t within = (std::uint64_t{1} << n) - 1;  // n < 64: the byte that ends it is in the block
  letters &= within;
  // No letter: the word stays empty, and the byte that ends it clears any apostrophe.
  if (letters == 0) return;
  const int first = std::countr_zero(letters);
  const int run = std::countr_one(letters >> first);
  if ((apostrophes & within) == 0 && (letters >> first) >> run == 0 &&
      static_cast<std::size_t>(run) <= letter_block) {
    // Words of one or two letters are many and dropped whatever they are: a branch
    // costs them less than the tests and the filing that drop the others.
    if (run <= 2) return;
    const std::uint64_t run_bits = (std::uint64_t{1} << run) - 1;
    const bool roman = ((m.numerals >> (at + first)) & run_bits) == run_bits;
    complete_short(p + first, static_cast<std::size_t>(run), roman, st, s, omit, buckets);
    return;
  }
  const std::uint64_t later = (letters >> first) >> run;  // the letters after the first run
  const int gap = later == 0 ? 0 : std::countr_zero(later);
  const int run2 = std::countr_one(later >> gap);
  if ((later >> gap) >> run2 == 0 && static_cast<std::size_t>(run + run2) <= letter_block) {
    complete_runs(p + first, static_cast<std::size_t>(run), p + first + run + gap, static_cast<std::size_t>(run2),
                  (apostrophes & within) != 0, st, s, omit, buckets);
    return;
  }
  scan_bytes(p, p + n, false, st, s, omit, buckets);
  complete_word(st, omit, buckets, s);
}

// Fast because a block's words are found from its masks, a bit scan each, where a byte
// at a time takes a branch on every byte's class. Starts with no word begun; the bytes
// that count for the page are taken in turn with the words. Returns the bytes done: the
// whole block, or those before a word that goes on past it.
std::size_t scan_block(const char* p, ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets) {
  const BlockMasks m = block_masks(p, s.lines_flag);
  const std::uint64_t starts = m.joined & ~(m.joined << 1);
  const std::uint64_t enders = ~m.joined;
  for (std::uint64_t todo = starts | m.pages; todo != 0; todo &= todo - 1) {
    const int at = std::countr_zero(todo);
    if ((m.pages >> at) & 1) {
      count_page(st, s, p[at]);
      continue;
    }
    const std::uint64_t after = enders >> at;
    if (after == 0) return static_cast<std::size_t>(at);
    complete_joined(p + at, static_cast<std::size_t>(std::countr_zero(after)), m, at, st, s, omit, buckets);
  }
  return mask_block;
}

// One chunk of the text, ended by the reader's NUL: block by block while a block fits
// and no word is begun, a byte at a time otherwise.
void scan_chunk(std::string_view chunk, ScanState& st, RunSettings& s, const OmitList& omit,
                Buckets& buckets) {
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  while (static_cast<std::size_t>(end - p) >= mask_block) {
    const std::size_t done = st.len == 0 && !st.apos_flag ? scan_block(p, st, s, omit, buckets) : 0;
    p = done > 0 ? p + done : scan_bytes(p, end, true, st, s, omit, buckets);
  }
  scan_bytes(p, end, false, st, s, omit, buckets);
}

}  // namespace

ScanState start_scan(const RunSettings& s, std::int16_t lineno) {
  ScanState st;
  set_page(st, format_page(s.pageno));
  st.lineno = lineno;
  return st;
}

void scan_piece(std::string_view text, ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets) {
  scan_chunk(text, st, s, omit, buckets);
  end_word(st, s, omit, buckets, '\0');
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
