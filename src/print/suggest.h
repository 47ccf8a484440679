#pragma once
// A first terms file for a text (tqprint --suggest): its names and name phrases, each as
// a phrase entry, the most cited first, then its most frequent other words, each with
// its count of pages in a comment before it. A writer edits it rather than starting
// from nothing; tqprint --terms reads it as it is.
//
// A name is a run of one to four capitalised words that does not begin a sentence, the
// words parted by blanks or a line end alone, and joined across the small words that
// names hold (of, de, van, von and the like): Teodor Brann, Duke of Ellery. Its last
// word must be capitalised in most of the text's uses of it that do not begin a
// sentence, as a name is, and each word before it in a fifth of them at least (Holy
// Ghost), as a word at the head of a clause (And, But) is not. Of a run that begins a
// sentence, the first word counts only when it is itself a name.
//
// Memory: for each reader of the text, its distinct words and name runs, each with a
// few counts.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "platform/sourcefile.h"
#include "print/model.h"
#include "print/omit_list.h"

namespace tq {

struct SuggestSettings {
  RunSettings pages;
  unsigned words = 100;  // the other words: at most so many
};

// The terms file, to out; returns how many words bytes that are not UTF-8 cut. The text
// is read on as many threads as text_parts gives for jobs (words/textwords.h).
std::uint64_t suggest_terms(SourceFile& source, std::string_view name, const SuggestSettings& settings,
                            const OmittedWords& omit, const TextSink& out, unsigned jobs);

}  // namespace tq
