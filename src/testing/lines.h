#pragma once
// Expected bytes of the program's files and console, built readably for tests.
#include <cstdio>
#include <string>
#include <string_view>

namespace tq::testing {

// A page string: "%4d".
inline std::string page4(int page) {
  char s[16];
  std::snprintf(s, sizeof s, "%4d", page);
  return s;
}

// A bucket file line: the word blank-filled to 20, the page string, CR LF.
inline std::string bucket_line(std::string_view word, int page) {
  std::string w(word);
  w.resize(20, ' ');
  return w + page4(page) + "\r\n";
}

// An index line: the word blank-filled to 20, a blank, the first page string, then
// the further pages as written (",15,100"), CR LF.
inline std::string index_line(std::string_view word, int first, std::string_view more = "") {
  std::string w(word);
  w.resize(20, ' ');
  return w + " " + page4(first) + std::string(more) + "\r\n";
}

// The console of a completed run after the banner: reading, the page messages of the
// pages after the first, the sort phase's progress for each letter, the final message.
inline std::string run_console(int first_page, int last_page, std::string_view sorted_letters,
                               std::string_view index_file) {
  std::string s = "\nReading...\nPage: " + std::to_string(first_page);
  for (int p = first_page + 1; p <= last_page; ++p) s += "\rPage: " + std::to_string(p);
  s += "\n";
  for (const char c : sorted_letters) s += std::string("\rOrganizing the ") + c + "'s";
  return s + "\nINDEX DONE! It is: " + std::string(index_file);
}

}  // namespace tq::testing
