#include "print/fold.h"

#include <functional>

#include "common/wrec.h"

namespace tq {

namespace {

bool ends_with(std::string_view w, std::string_view end) { return w.size() > end.size() && w.ends_with(end); }

bool is_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// The singulars that take ES.
bool takes_es(std::string_view s) {
  return ends_with(s, "S") || ends_with(s, "X") || ends_with(s, "Z") || ends_with(s, "CH") || ends_with(s, "SH") ||
         ends_with(s, "O");
}

// A singular whose Y becomes IES: a consonant before the Y.
bool takes_ies(std::string_view s) { return s.size() >= 2 && s.back() == 'Y' && !is_vowel(s[s.size() - 2]); }

}  // namespace

std::vector<std::string> singulars(std::string_view word) {
  std::vector<std::string> out;
  if (ends_with(word, "S") && !word.substr(0, word.size() - 1).ends_with('S')) {
    out.emplace_back(word.substr(0, word.size() - 1));
  }
  if (ends_with(word, "ES") && takes_es(word.substr(0, word.size() - 2))) out.emplace_back(word.substr(0, word.size() - 2));
  if (ends_with(word, "IES")) {
    std::string s = std::string(word.substr(0, word.size() - 3)) + "Y";
    if (takes_ies(s)) out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> plurals(std::string_view word) {
  std::vector<std::string> out;
  if (word.empty()) return out;
  if (word.back() != 'S') out.push_back(std::string(word) + "S");
  if (takes_es(word)) out.push_back(std::string(word) + "ES");
  if (takes_ies(word)) out.push_back(std::string(word.substr(0, word.size() - 1)) + "IES");
  // The index keeps 20 letters of a word: a longer form is no word of it.
  std::erase_if(out, [](const std::string& p) { return p.size() > word_len; });
  return out;
}

bool Folding::present(std::string_view word) {
  Known& k = known_[std::hash<std::string_view>{}(word) % known_.size()];
  if (k.word != word) {
    k.word = word;
    k.present = !omit_.has(word) && lookup_.has(word);
  }
  return k.present;
}

// Each singular is shorter than its word, so the search ends within 20 steps.
std::string Folding::target(std::string_view word) {
  for (const std::string& s : singulars(word)) {
    if (present(s) && target(s).empty()) return s;
  }
  return "";
}

std::vector<std::string> Folding::group(std::string_view head) {
  std::vector<std::string> words{std::string(head)};
  for (const std::string& p : plurals(head)) {
    if (present(p) && target(p) == head) words.push_back(p);
  }
  return words;
}

}  // namespace tq
