#pragma once
// Shape checks of the files a run leaves, for the reliability tests: each returns "" when
// the bytes are whole lines of their layout, else a description of the first bad line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tq::testing {

// The lines of a file, each with its CR LF; a last line without one is kept as it is.
inline std::vector<std::string> lines_of(std::string_view bytes) {
  std::vector<std::string> out;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    const std::size_t len = end == std::string_view::npos ? bytes.size() : end + 2;
    out.emplace_back(bytes.substr(0, len));
    bytes.remove_prefix(len);
  }
  return out;
}

namespace detail {

inline bool capital_word(std::string_view field) {
  std::size_t len = 0;
  while (len < field.size() && field[len] >= 'A' && field[len] <= 'Z') ++len;
  return len >= 3 && field.find_first_not_of(' ', len) == std::string_view::npos;
}

inline bool page_string(std::string_view field) {
  if (field == "****") return true;
  const int value = std::atoi(std::string(field).c_str());
  char want[8];
  std::snprintf(want, sizeof want, "%4d", value);
  return value >= -999 && value <= 9999 && field == want;
}

inline std::string bad(const std::string& line) { return "bad line: [" + line + "]"; }

}  // namespace detail

// A bucket file: lines of a word of 3 to 20 capitals blank-filled to 20, a page string.
inline std::string bucket_file_problem(std::string_view bytes) {
  for (const std::string& line : lines_of(bytes)) {
    if (line.size() != 26 || !line.ends_with("\r\n") || !detail::capital_word(line.substr(0, 20)) ||
        !detail::page_string(line.substr(20, 4))) {
      return detail::bad(line);
    }
  }
  return "";
}

// An index file: lines of a word, a blank, the first page string and ",N" further pages.
inline std::string index_file_problem(std::string_view bytes) {
  for (const std::string& line : lines_of(bytes)) {
    if (line.size() < 27 || !line.ends_with("\r\n") || !detail::capital_word(line.substr(0, 20)) ||
        line[20] != ' ' || !detail::page_string(line.substr(21, 4))) {
      return detail::bad(line);
    }
    const std::string more = line.substr(25, line.size() - 27);
    for (std::size_t at = 0; at < more.size();) {
      const std::size_t next = more.find(',', at + 1);
      const std::string page = more.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      if (more[at] != ',' || page.empty() ||
          (page != "****" && page.find_first_not_of("0123456789") != std::string::npos)) {
        return detail::bad(line);
      }
      at = next == std::string::npos ? more.size() : next;
    }
  }
  return "";
}

// The words of an index file's lines, in file order, strictly ascending: "" when they are.
inline std::string index_order_problem(std::string_view bytes) {
  std::string previous;
  for (const std::string& line : lines_of(bytes)) {
    const std::string word = line.substr(0, 20);
    if (!previous.empty() && !(previous < word)) return "out of order: [" + line + "]";
    previous = word;
  }
  return "";
}

}  // namespace tq::testing
