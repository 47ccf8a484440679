#pragma once
// The reader of a text's words behind read_text_words (words/textwords.h): the words of
// bytes as they come, and the bytes of a stream given to it a chunk at a time. For the
// readings in words/ alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "common/wrec.h"
#include "words/latin.h"
#include "words/letterrun.h"
#include "words/pagecount.h"
#include "words/textranges.h"
#include "words/textwords.h"
#include "words/trims.h"

namespace tq {

// The words of bytes as they come, the word in progress held across pieces.
class WordReader {
 public:
  // From a place where the byte before, if any, ends a word: the text's start, a range's.
  WordReader(const RunSettings& s, const std::function<void(const TextWord&)>& each, std::uint16_t pageno,
             std::int16_t lineno)
      : s_(s), each_(each), pageno_(pageno), lineno_(lineno) {}

  // original: the text's bytes; read: the same read by read_latin_letters.
  void take(std::string_view original, std::string_view read) {
    for (std::size_t i = 0; i < read.size(); ++i) {
      const char c = read[i];
      if (is_letter(c)) {
        i += original[i] == c ? add_letters(original, read, i) : add_latin_letter(original, read, i);
      } else if (c == '\'') {
        apostrophe_ = true;
        apostrophe_at_ = letters_.size();
      } else if (c == '-') {
        if (letters_.empty()) close_gap_ = false;
      } else if (c != '\r') {
        end_word();
        between_words(c);
      }
    }
  }

  void end() { end_word(); }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }

  void begin_word() {
    if (!letters_.empty()) return;
    starts_sentence_ = sentence_end_;
    follows_closely_ = had_word_ && close_gap_;
  }

  // A run of ASCII letters from i, at once; returns the bytes taken past i. Fast because
  // most of a text is such runs, each appended whole.
  std::size_t add_letters(std::string_view original, std::string_view read, std::size_t i) {
    begin_word();
    std::size_t end = i + 1;
    while (end < read.size() && is_letter(read[end]) && original[end] == read[end]) ++end;
    const std::size_t had = letters_.size();
    letters_.append(read.substr(i, end - i));
    for (std::size_t k = had; k < letters_.size(); ++k) letters_[k] = static_cast<char>(letters_[k] & ~0x20);
    written_.append(original.substr(i, end - i));
    if (spelled_apart_) {
      for (std::size_t k = written_.size() - (end - i); k < written_.size(); ++k) letter_ends_.push_back(k + 1);
    }
    return end - i - 1;
  }

  // A Latin letter in its two UTF-8 bytes, as one or two letters; returns 1. From it on,
  // where each letter's spelling ends is kept: a letter no longer has one byte.
  std::size_t add_latin_letter(std::string_view original, std::string_view read, std::size_t i) {
    begin_word();
    if (!spelled_apart_) {
      for (std::size_t k = 1; k <= written_.size(); ++k) letter_ends_.push_back(k);
      spelled_apart_ = true;
    }
    letters_ += read[i];
    written_.append(original.substr(i, 2));
    letter_ends_.push_back(written_.size());
    if (is_letter(read[i + 1])) {  // a letter that stands for two
      letters_ += read[i + 1];
      letter_ends_.push_back(written_.size());
    }
    return 1;
  }

  void end_word() {
    if (letters_.empty()) {
      apostrophe_ = false;
      return;
    }
    TextWord w;
    w.possessive = apostrophe_ && apostrophe_at_ + 1 == letters_.size() && letters_.back() == 'S';
    if (apostrophe_) {
      cut_contr(letters_.data());
      letters_.resize(std::strlen(letters_.c_str()));
    }
    const std::size_t kept = std::min(letters_.size(), word_len);
    w.indexed = letters_.size() > 2 && isroman(letters_.c_str()) == 0;
    w.word = std::string_view(letters_).substr(0, kept);
    const std::size_t spelled = spelled_apart_ && kept > 0 ? letter_ends_[kept - 1] : kept;
    w.written = std::string_view(written_).substr(0, spelled);
    w.pageno = pageno_;
    w.sentence_start = starts_sentence_;
    w.follows_closely = follows_closely_;
    if (kept > 0) each_(w);
    letters_.clear();
    written_.clear();
    letter_ends_.clear();
    spelled_apart_ = false;
    apostrophe_ = false;
    had_word_ = true;
    sentence_end_ = false;
    close_gap_ = true;
    line_ends_ = 0;
  }

  // A byte that is no part of a word: the page, the sentence, the gap to the next word.
  void between_words(char c) {
    if (c == '\n' || c == '\f') count_page_byte(c, s_, pageno_, lineno_);
    if (c == '\n') {
      if (++line_ends_ >= 2) sentence_end_ = true;  // a blank line: a paragraph ends
      close_gap_ = close_gap_ && line_ends_ < 2;
      return;
    }
    if (is_blank(c)) return;
    line_ends_ = 0;
    if (c == '.' || c == '!' || c == '?' || c == '\f') {
      sentence_end_ = true;
    } else if (c != '"' && c != '(' && c != ')' && c != '[' && c != ']') {
      sentence_end_ = false;
    }
    close_gap_ = false;
  }

  const RunSettings& s_;
  const std::function<void(const TextWord&)>& each_;
  std::uint16_t pageno_;
  std::int16_t lineno_;
  std::string letters_;
  std::string written_;
  std::vector<std::size_t> letter_ends_;  // where each letter's spelling ends in written_, once
  bool spelled_apart_ = false;            // a Latin letter has made them differ from the letters
  bool apostrophe_ = false;
  std::size_t apostrophe_at_ = 0;  // the letters before the last apostrophe
  bool starts_sentence_ = false;
  bool follows_closely_ = false;
  bool sentence_end_ = true;  // the text's start begins one
  bool had_word_ = false;
  bool close_gap_ = true;
  int line_ends_ = 0;  // since the last byte that is not blank
};

// The reader given the bytes up to their end, chunk or so at a time while going_on();
// true when a Ctrl-Z ended them. Their last byte ends a word, or the text ends with them.
bool feed(WordReader& reader, const ReadBytes& bytes, std::size_t chunk, LatinReading& reading,
          const std::function<bool()>& going_on);

constexpr std::size_t whole_chunk = std::size_t{1} << 20;  // a text read by one reader
constexpr std::size_t range_chunk = std::size_t{1} << 16;  // a range's: a worker's own buffers
constexpr std::size_t lead_in_chunk = std::size_t{1} << 12;  // the next range's lead-in: a few words

// read_text_words for two parts or more (textparts.cpp).
void read_ranges_words(SourceFile& source, const std::string& name, const RunSettings& s,
                       std::span<WordPart* const> parts, LatinReading& reading);

}  // namespace tq
