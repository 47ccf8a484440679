#include "print/omit_list.h"

#include "common/failure.h"
#include "common/wrec.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string index_word(std::string_view word) {
  std::string out(word.substr(0, word_len));
  for (char& c : out) c = static_cast<char>(c & ~0x20);
  return out;
}

void OmittedWords::add(std::string_view text, std::string_view name) {
  std::size_t line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_no;
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i < line.size() && line[i] == '#') continue;
    while (i < line.size()) {
      std::size_t j = i;
      while (j < line.size() && is_ascii_letter(line[j])) ++j;
      if (j == i || (j < line.size() && !is_blank(line[j]))) {
        const std::size_t stop = line.find_first_of(" \t\r", i);
        throw Failure(std::string(name) + ":" + std::to_string(line_no) + ": '" +
                          std::string(line.substr(i, stop == std::string_view::npos ? stop : stop - i)) +
                          "' is not a word of letters A to Z",
                      status_failed);
      }
      words_.insert(index_word(line.substr(i, j - i)));
      i = j;
      while (i < line.size() && is_blank(line[i])) ++i;
    }
  }
}

}  // namespace tq
