#pragma once
// The words a user leaves out of the printed index (--omit FILE): words of letters A to
// Z in any case, separated by blanks, tabs or line ends, as many as the file holds and
// of any length; a line that starts with # is a comment. A word is compared in capitals
// and, as the index keeps it, cut to 20 letters. The list is held in memory.
#include <string>
#include <string_view>
#include <unordered_set>

namespace tq {

class OmittedWords {
 public:
  bool has(std::string_view word) const { return !words_.empty() && words_.contains(std::string(word)); }
  // Adds the words of a file's text; name is the file's, for messages. Anything else on
  // a line ends the program with a message naming the file and the line.
  void add(std::string_view text, std::string_view name);

 private:
  std::unordered_set<std::string> words_;
};

// A word as the index holds it: capitals, at most its first 20 letters. word: A to Z,
// any case.
std::string index_word(std::string_view word);

}  // namespace tq
