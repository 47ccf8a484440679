// The text read on many threads, each range by a reader of its own, against the text
// read by one: the same pages of every word and phrase, the same spellings, the same
// suggested terms file, byte for byte, however the ranges cut it. The random texts put
// names, phrases, possessives, sentence ends, page ends, CR LF, UTF-8 and bytes of
// another encoding at every edge, and stretches that give a range no word of its own: no
// word at all, capitalised words that never end a name, a word longer than a range.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/sourcefile.h"
#include "print/omit_list.h"
#include "print/suggest.h"
#include "print/textpages.h"
#include "testing/tempdir.h"
#include "words/textranges.h"
#include "words/textwords.h"

namespace tq {
namespace {

const std::vector<std::string> vocabulary = {
    "Aunt", "Polly", "Polly's", "Duke", "of", "York", "van", "Dyke", "LORD", "God", "Holy", "Ghost", "the",
    "and", "And", "river", "River", "ship's", "can't", "I", "O", "we", "island", "Island", "Injun", "Joe's",
    "Joe", "well-known", "x-ray", "\xc3\xbc" "ber", "Dvo\xc5\x99\xc3\xa1k", "Stra\xc3\x9f" "e", "caf\xe9",
    "McDonald", "MCDONALD", "xiv", "Ab", "cave", "Cave", "de", "la", "Mer", "uber", "Uber", "\xc3\x9c" "ber",
    "Mcdonald", "dvorak"};
// Written as the phrases asked for are, to stand across the edges of ranges often.
const std::vector<std::vector<std::string>> written_phrases = {
    {"Duke", "of", "York"}, {"the", "river", "and", "the", "Island"}, {"Aunt", "Polly", "Aunt", "Polly's"},
    {"God", "and", "LORD", "God"}, {"de", "la", "Mer"}, {"Injun", "Joe's"}};
const std::vector<std::string> between = {" ", " ", " ", "  ", "\n", "\r\n", ", ", ". ", "! ", "? ", "; ",
                                          "\n\n", "\r\n\r\n", " \"", "\" ", " (", ") ", " - ", "\f", ".\f", " '"};

// Words of the vocabulary and phrases, and what stands between them.
std::string random_text(std::mt19937& rng, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    if (rng() % 4 == 0) {
      for (const std::string& word : written_phrases[rng() % written_phrases.size()]) {
        text += word;
        text += between[rng() % between.size()];
      }
    }
    text += vocabulary[rng() % vocabulary.size()];
    text += between[rng() % between.size()];
  }
  return text;
}

// Longer than a range: a stretch without a word, or of capitalised words that never end
// a name.
std::string long_stretch(std::mt19937& rng, bool words) {
  if (!words) return std::string(text_per_worker + rng() % text_per_worker, rng() % 2 ? '.' : ' ');
  std::string names;
  while (names.size() < text_per_worker * 3 / 2) names += rng() % 2 ? "Duke York " : "Polly\n";
  return names;
}

// What the text gives, read with so many jobs.
struct Reading {
  std::vector<EntryPages> pages;
  std::vector<std::string> spellings;
  std::uint64_t cut_words = 0;
  std::string suggested;
  bool operator==(const Reading&) const = default;
};

const std::vector<std::string> words = {"POLLY", "DUKE", "YORK", "GOD", "RIVER", "ISLAND", "UBER", "DVORAK",
                                        "STRASSE", "MCDONALD", "CAVE", "JOE", "INJUN", "WELL-KNOWN", "SHIP", "CAF"};
const std::vector<std::string> phrases = {"AUNT POLLY", "DUKE OF YORK", "HOLY GHOST", "LORD GOD", "INJUN JOE",
                                          "VAN DYKE", "POLLY POLLY", "THE RIVER AND THE ISLAND", "DE LA MER",
                                          "GOD AND LORD GOD", "AUNT POLLY AUNT POLLY"};

Reading read_with(const std::string& path, const RunSettings& s, unsigned jobs, bool every_spelling) {
  Reading r;
  TextPages text;
  for (const std::string& w : words) text.want_word(w);
  for (const std::string& p : phrases) text.want_phrase(p);
  if (every_spelling) text.want_every_spelling();
  SourceFile source;
  EXPECT_TRUE(source.open(path));
  text.read(source, "book.txt", s, jobs);
  for (const std::string& w : words) r.pages.push_back(text.word_pages(w));
  for (const std::string& p : phrases) r.pages.push_back(text.phrase_pages(p));
  for (const char* w : {"THE", "AND", "CAN", "ISLAND", "POLLY", "LORD"}) r.spellings.push_back(text.spelled(w));
  for (const std::string& w : words) r.spellings.push_back(text.spelled(w));
  r.cut_words = text.cut_words();
  SourceFile again;
  EXPECT_TRUE(again.open(path));
  SuggestSettings settings;
  settings.pages = s;
  settings.words = 30;
  const OmittedWords omit;
  suggest_terms(again, "book.txt", settings, omit, [&r](std::string_view bytes) { r.suggested += bytes; }, jobs);
  return r;
}

TEST(TextParts, TheTextReadOnManyThreadsGivesWhatOneReaderGives) {
  testing::TempDir box;
  std::mt19937 rng(2718);
  for (int i = 0; i < 10; ++i) {
    std::string text = random_text(rng, 3 * text_per_worker + rng() % (5 * text_per_worker));
    // The last of them at the text's end, which a word ends that only its end ends.
    const std::size_t at = i == 4 ? text.size() : text.size() * (rng() % 8 + 1) / 10;
    if (i % 3 == 1) text.insert(at, long_stretch(rng, i % 2 == 0));
    if (i % 2 == 0) text += "\friver";
    // A word longer than a range, which no range begins in.
    if (i % 5 == 0) text.insert(text.size() / 3, " Aunt" + std::string(text_per_worker * 2, 'y') + "'s Polly ");
    if (i % 5 == 3) text.insert(text.size() * (rng() % 8 + 1) / 10, "Aunt\x1aPolly");  // a Ctrl-Z ends the text
    box.write("book.txt", text);
    RunSettings s;
    s.pageno = static_cast<std::uint16_t>(i % 3 == 2 ? 65000 : 1);
    s.lines_flag = i % 2 == 1;
    s.linesperpage = static_cast<std::int16_t>(i % 4 == 1 ? 1 : 37);
    const bool every_spelling = i % 3 == 0;
    const Reading one = read_with(box.path("book.txt"), s, 1, every_spelling);
    ASSERT_FALSE(one.suggested.empty());
    for (const unsigned jobs : {2u, 3u, 5u, 8u}) {
      SourceFile source;
      ASSERT_TRUE(source.open(box.path("book.txt")));
      ASSERT_GT(text_parts(source, s, jobs), 1u) << "text " << i;
      const Reading many = read_with(box.path("book.txt"), s, jobs, every_spelling);
      EXPECT_TRUE(many.pages == one.pages) << "text " << i << ", jobs " << jobs;
      EXPECT_EQ(many.spellings, one.spellings) << "text " << i << ", jobs " << jobs;
      EXPECT_EQ(many.cut_words, one.cut_words) << "text " << i << ", jobs " << jobs;
      ASSERT_EQ(many.suggested, one.suggested) << "text " << i << ", jobs " << jobs;
    }
  }
}

}  // namespace
}  // namespace tq
