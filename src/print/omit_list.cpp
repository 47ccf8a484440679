/*
 * Turns the text of an omit file into a set of capital words, line by line and entry by entry.
 * Entries made of letters alone are folded and cut by index_word before they are stored; others go
 * to the report with their line number. Repeated calls add to the same set.
 */
#include "print/omit_list.h"

#include <algorithm>

#include "common/wrec.h"

namespace tq {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Talquill's white space but the line feed, which ends a line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string index_word(std::string_view word) {
  std::string out(word.substr(0, word_len));
  // Clearing bit 0x20 turns a (0x61) into A (0x41) and leaves capitals alone; other characters
  // would be garbled, so add() checks for letters first.
  for (char& c : out) c = static_cast<char>(c & ~0x20);
  return out;
}

void OmittedWords::add(std::string_view text, std::string_view name, const TextSink& report) {
  std::size_t line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    // A last line without a line feed ends at the text's end.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_no;
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '#') continue;
    while (i < line.size()) {
      std::size_t j = i;
      while (j < line.size() && !is_blank(line[j])) ++j;
      const std::string_view entry = line.substr(i, j - i);
      if (std::all_of(entry.begin(), entry.end(), is_ascii_letter)) {
        words_.insert(index_word(entry));
      } else {
        report(std::string(name) + ":" + std::to_string(line_no) + ": '" + std::string(entry) +
               "' omits nothing: an index word is letters A to Z alone");
      }
      i = j;
      while (i < line.size() && is_blank(line[i])) ++i;
    }
  }
}

}  // namespace tq
