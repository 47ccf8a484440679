#pragma once
// Books for the tests of tqbook: a text as tqbook reads it whole, and the same text in
// parts that one talquill run each can index, every part with its first page. The parts'
// indexes merged by tqmerge are the index tqbook must write.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/merging.h"
#include "testing/sandbox.h"

namespace tq::testing {

struct BookPart {
  std::string text;
  std::uint16_t first_page;
};

struct Book {
  std::string text;  // what tqbook reads
  std::vector<BookPart> parts;
  std::uint16_t first_page = 1;
  std::optional<int> lines_per_page;  // pages counted by lines too

  // tqbook's operands after the source.
  std::vector<std::string> page_args() const {
    // The 16-bit page as the signed number it shows as: 65533 is page -3.
    std::vector<std::string> args = {std::to_string(static_cast<std::int16_t>(first_page))};
    if (lines_per_page) args.push_back(std::to_string(*lines_per_page));
    return args;
  }
};

// Each part indexed by one talquill run from its first page, in a directory of its own
// under dir, then the parts' indexes merged by tqmerge: the index of the whole book.
inline std::string parts_merged(const Sandbox& box, const Book& book, const std::string& dir) {
  std::vector<std::string> indexes;
  for (std::size_t i = 0; i < book.parts.size(); ++i) {
    const std::string name = dir + "p" + std::to_string(i) + ".txt";
    box.write(name, book.parts[i].text);
    box.mkdir(dir + "idx/");
    std::vector<std::string> args = {name, dir + "idx/", std::to_string(book.parts[i].first_page)};
    if (book.lines_per_page) args.push_back(std::to_string(*book.lines_per_page));
    const RunResult r = box.run(args);
    EXPECT_EQ(r.status, 0) << "part " << i << " does not fit one run: " << r.out.substr(r.out.size() - 80);
    const std::string index = dir + "idx/p" + std::to_string(i) + ".tql";
    if (box.exists(index)) indexes.push_back(index);
  }
  if (indexes.empty()) return "";
  const RunResult merged = run_tqmerge(box, indexes);
  EXPECT_EQ(merged.status, 0) << merged.err;
  return merged.out;
}

// What a page may hold: words of every kind, and what lies between them.
struct PageWords {
  std::vector<std::string> words;
  std::vector<std::string> gaps;  // none of them a newline when lines are counted
};

inline PageWords story_page_words(bool lines_counted) {
  PageWords w;
  w.words = {"keeper", "Keeper's", "ledger",  "LEDGER", "harbour", "didn't", "they're", "we'll", "ships",
             "ship",   "storm",    "quay",    "anchor", "the",     "and",    "at",      "xiv",   "VII",
             "mix",    "1887",     "well-known", "Zephyr", "zinc", "'tis",  "o'er",    "sea-green",
             "counterrevolutionaries", "nightwatchman", "fog", "mist", "salt", "brine", "gulls'"};
  w.gaps = {" ", " ", ", ", ". ", "; ", " (", ") ", " -- ", "\t"};
  if (!lines_counted) w.gaps.insert(w.gaps.end(), {"\n", "\r\n", "\n\n"});
  return w;
}

// A book of pages of random words, each page ended by a form feed or, when lines are
// counted, by its last line's end. Every part holds at most part_words words, so that
// no letter of it can exceed what one run holds. giant: the page, if any, that holds
// more words (distinct ones, of one letter) than one run can: it is cut inside its first
// line. ctrl_z: the page, if any, in whose middle a Ctrl-Z ends the text.
struct BookShape {
  std::size_t pages = 50;
  std::size_t max_words = 30;
  std::uint16_t first_page = 1;
  std::optional<int> lines_per_page = std::nullopt;
  std::optional<std::size_t> giant = std::nullopt;
  std::optional<std::size_t> ctrl_z = std::nullopt;
  std::vector<std::string> vocabulary = {};  // in place of the story's words when given
};

inline Book make_book(std::mt19937& rng, const BookShape& shape) {
  constexpr std::size_t part_words = 1200;
  const PageWords w = story_page_words(shape.lines_per_page.has_value());
  const std::vector<std::string>& words = shape.vocabulary.empty() ? w.words : shape.vocabulary;
  const auto pick = [&](const std::vector<std::string>& from) -> const std::string& { return from[rng() % from.size()]; };
  Book book;
  book.first_page = shape.first_page;
  book.lines_per_page = shape.lines_per_page;
  std::string& text = book.text;

  // Where one part ends and the next begins, and the next one's first page.
  struct Cut {
    std::size_t end;
    std::size_t next;
    std::uint16_t page;
  };
  std::vector<Cut> cuts;
  std::size_t in_part = 0;  // words in the part so far
  std::optional<std::size_t> text_end;
  for (std::size_t p = 0; p < shape.pages; ++p) {
    const auto page = static_cast<std::uint16_t>(shape.first_page + p);
    const bool giant = shape.giant == p;
    if (p > 0 && !shape.lines_per_page) text += '\f';  // the page before ends here
    if (p > 0 && (in_part >= part_words || (giant && in_part > 0))) {
      cuts.push_back({text.size() - (shape.lines_per_page ? 0 : 1), text.size(), page});
      in_part = 0;
    }
    std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(shape.lines_per_page.value_or(1)));
    const std::size_t count = giant ? 3 * part_words : rng() % (shape.max_words + 1);
    for (std::size_t i = 0; i < count; ++i) {
      if (giant) {
        // Distinct words of one letter, all on the page's first line.
        std::string word = "sound";
        for (std::size_t k = i + 1; k > 0; k /= 10) word += static_cast<char>('a' + k % 10);
        lines[0].push_back(word);
      } else {
        lines[rng() % lines.size()].push_back(pick(words));
      }
    }
    const std::size_t page_start = text.size();
    for (const auto& line : lines) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (giant && in_part == part_words) {
          // A cut inside the page, on its first line: the part after it starts on this
          // page and line, as a run does.
          cuts.push_back({text.size(), text.size(), page});
          in_part = 0;
        }
        text += line[i] + pick(w.gaps);
        ++in_part;
      }
      if (shape.lines_per_page) text += rng() % 2 ? "\n" : "\r\n";
    }
    if (shape.ctrl_z == p && !text_end) text_end = page_start + rng() % (text.size() - page_start + 1);
  }
  const std::size_t end = text_end.value_or(text.size());
  std::size_t from = 0;
  std::uint16_t page = shape.first_page;
  for (const Cut& c : cuts) {
    if (c.end > end) break;
    book.parts.push_back({text.substr(from, c.end - from), page});
    from = c.next;
    page = c.page;
  }
  book.parts.push_back({text.substr(from, end - from), page});
  // What follows a Ctrl-Z is no part of the text: more pages, more words.
  if (text_end) text.insert(*text_end, "\x1aquay\fanchor\f");
  return book;
}

}  // namespace tq::testing
