#pragma once
// Seeded multi-page texts of our own words, for the tests of indexing a text in parts.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tq::testing {

// A text's pages, each without the form feed that ends it.
using Pages = std::vector<std::string>;

// Pages from..to-1 as one text: a form feed after every page but the last.
inline std::string join_pages(const Pages& pages, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t p = from; p < to; ++p) {
    if (p > from) text += '\f';
    text += pages[p];
  }
  return text;
}

// Words as a writer has them: repeated names and nouns, capitals, contractions, short
// words, words of the omit file, numerals, digits, a hyphen, a word past 20 letters.
inline constexpr std::string_view story_words[] = {
    "keeper",  "Keeper's", "ledger", "LEDGER",  "harbour", "lantern", "didn't",  "they're", "we'll",
    "ships",   "ship",     "storm",  "storms",  "quay",    "anchor",  "the",     "and",     "for",
    "at",      "to",       "xiv",    "VII",     "mix",     "1887",    "well-known", "Zephyr", "zinc",
    "brine",   "Beacon",   "tide",   "tides",   "gulls",   "rope",    "oar",     "oars",    "cargo",
    "counterrevolutionaries", "nightwatchman", "weathervane", "fog",  "FOG",   "mist",    "salt"};

// Plain words of three letters or more, none of them dropped by talquill, a third of
// them beginning with S.
inline constexpr std::string_view plain_words[] = {
    "sail",    "salt",    "sand",   "seal",    "shore",  "shell",  "signal", "slate",  "spray",
    "stern",   "anchor",  "beacon", "cabin",   "deck",   "ember",  "flare",  "galley", "helm",
    "inlet",   "jetty",   "keel",   "lamp",    "mast",   "net",    "oar",    "pier",   "quay",
    "reef",    "tide",    "under",  "vessel",  "wharf",  "yard",   "zinc",   "swell",  "spar",
    "sextant", "skiff",   "squall", "strait"};

// pages of 0 to max_words words drawn from the list, with blanks, punctuation and line
// ends (LF or CR LF) between them.
template <std::size_t N>
Pages random_pages(std::mt19937& rng, const std::string_view (&words)[N], std::size_t pages,
                   std::size_t max_words) {
  std::uniform_int_distribution<std::size_t> pick(0, N - 1);
  std::uniform_int_distribution<std::size_t> count(0, max_words);
  std::uniform_int_distribution<int> gap(0, 9);
  static constexpr std::string_view gaps[] = {" ", " ", " ", ", ", ". ", "\n", "\r\n", "; ", " (", ") "};
  Pages out(pages);
  for (std::string& page : out) {
    for (std::size_t n = count(rng); n > 0; --n) page += std::string(words[pick(rng)]) + std::string(gaps[gap(rng)]);
  }
  return out;
}

}  // namespace tq::testing
