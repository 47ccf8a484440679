#pragma once
// The King James text that Debian's bible-kjv package holds, as its own `bible` command
// gives it (one verse a line, each after its label such as "Ge1:1"), with the labels
// removed and a form feed between chapters: a real book that no one here wrote, one
// chapter a page. For the tests and the benchmarks; never part of the repository.
#include <cstdio>
#include <sstream>
#include <string>

namespace tq::testing {

// The whole text is "gen1:1-rev22:21" (about 4.4 MB, 1,189 chapters). Empty when the
// command is not installed.
inline std::string kjv_text(const std::string& range) {
  const std::string command = "bible -f " + range + " 2>/dev/null";
  std::FILE* in = popen(command.c_str(), "r");
  if (!in) return {};
  std::string raw;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) raw.append(block, n);
  if (pclose(in) != 0) return {};
  std::string book;
  std::string chapter;
  std::istringstream lines(raw);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.find(' ');
    const std::size_t colon = line.find(':');
    if (blank == std::string::npos || colon == std::string::npos || colon > blank) continue;
    const std::string this_chapter = line.substr(0, colon);
    if (!chapter.empty() && this_chapter != chapter) book += '\f';
    chapter = this_chapter;
    book.append(line, blank + 1).append("\n");
  }
  return book;
}

}  // namespace tq::testing
