// A text's words in turn with what their readers are told: how each is written, whether
// it begins a sentence, whether it follows the word before closely, whether it is a
// possessive, and its page.
#include "words/textwords.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

// Each word as "WRITTEN flags page": s begins a sentence, c follows closely, p a possessive.
std::string words_of(std::string_view text) {
  std::string out;
  read_piece_words(text, [&out](const TextWord& w) {
    if (!out.empty()) out += ", ";
    out += std::string(w.written) + " ";
    if (w.sentence_start) out += 's';
    if (w.follows_closely) out += 'c';
    if (w.possessive) out += 'p';
    out += std::to_string(w.pageno);
  });
  return out;
}

TEST(TextWords, SentencesGapsPossessivesAndPages) {
  const std::pair<const char*, const char*> cases[] = {
      {"Where? Here! Now. Then", "Where s1, Here s1, Now s1, Then s1"},
      {"one\ntwo\n\nthree", "one s1, two c1, three s1"},
      {"one, two (three)", "one s1, two 1, three 1"},
      {"Polly's hat, O'Sullivans", "Pollys sp1, hat c1, OSullivans 1"},
      {"one\ftwo", "one s1, two s2"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(words_of(text), want) << text;
}

}  // namespace
}  // namespace tq
