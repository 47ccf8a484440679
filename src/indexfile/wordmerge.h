#pragma once
// One word's lines from several runs merged into one index line: every page of any of
// them once, in ascending order of page strings.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indexfile/pagekey.h"

namespace tq {

class WordMerger {
 public:
  // Appends the index line (with its line end) of lines that are all of one word, each
  // an index line. Returns lines.size(), or the position of a line whose pages turn out
  // not to be an index line's (a file changed since it was checked): out is then of no
  // use. Any bytes are safe to give it.
  std::size_t merge(std::span<const std::string_view> lines, std::string& out);

 private:
  struct Span {
    PageKey first;
    PageKey last;
    std::size_t line;
  };
  // A page of one line: its key, and where the number that stands for it starts.
  struct Page {
    PageKey key;
    std::uint32_t line;
    std::uint32_t at;   // the first page field, or a further page's number
    std::uint32_t len;  // 0 for the first page field
  };
  enum class Next { page, end, bad };
  std::size_t merge_by_page(std::span<const std::string_view> lines, std::string& out);
  static Next next_page(std::string_view line, Page& page);

  std::vector<Span> spans_;  // kept between calls, as is what they hold
  std::vector<Page> heap_;
};

}  // namespace tq
