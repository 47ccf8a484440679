#pragma once
// The words a user leaves out of the printed index (--omit FILE), read as talquill reads
// its omit file, and more: entries separated by white space (blanks, tabs, form feeds,
// vertical tabs, line ends), as many as the file holds and of any length; a line whose
// first character other than white space is # is a comment. An entry of letters A to Z
// is a word in any case, compared in capitals and, as the index keeps it, cut to 20
// letters; any other entry (DON'T, WELL-KNOWN) is no word of the index and omits
// nothing. The list is held in memory.
#include <string>
#include <string_view>
#include <unordered_set>

#include "print/model.h"

namespace tq {

class OmittedWords {
 public:
  bool has(std::string_view word) const { return !words_.empty() && words_.contains(std::string(word)); }
  // Adds the words of a file's text; name is the file's, for messages. Each entry that
  // omits nothing is reported, with the file and the line.
  void add(std::string_view text, std::string_view name, const TextSink& report);

 private:
  std::unordered_set<std::string> words_;
};

// A word as the index holds it: capitals, at most its first 20 letters. word: A to Z,
// any case.
std::string index_word(std::string_view word);

}  // namespace tq
