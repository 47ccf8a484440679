#pragma once
// Reading back the lines of an index file. A line (without its line end) is accepted only
// when it is exactly what the index writer makes of its word and pages:
//   characters 1-20: a word of capitals, blank-filled     21: a blank
//   22-25: the first page string                         then ",N" for every further page
// with the pages distinct and ascending in byte order of their page strings. A further
// page's number is turned back into the page string a run held for it.
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/pagestr.h"
#include "common/wrec.h"

namespace tq {

enum class LineFault { none, too_short, too_long, word_field, no_blank, first_page, no_comma, further_page, page_order };

struct LineCheck {
  LineFault fault = LineFault::none;
  std::size_t column = 0;  // 1-based column of the fault
};

// What is wrong, in a few words for a message.
std::string_view fault_text(LineFault fault);

// The longest line a run can write: a word on every page there is.
std::size_t longest_index_line();

// The word field of a line that has one.
inline std::string_view word_field(std::string_view line) { return line.substr(0, word_len); }

// The page string of a first-page field, when the writer makes that field of it.
std::optional<PageStr> first_page_string(std::string_view field);
// The page string of a further page as the writer prints it ("65531", "****").
std::optional<PageStr> further_page_string(std::string_view number);

LineCheck check_index_line(std::string_view line);

// The page strings of a line that passed check_index_line, in the line's order.
class PageCursor {
 public:
  explicit PageCursor(std::string_view line);
  bool done() const { return done_; }
  std::string_view page() const { return {page_.data(), pnum_len}; }
  void next();

 private:
  std::string_view rest_;  // the further pages not yet read, each with its comma
  PageStr page_{};
  bool done_ = false;
};

}  // namespace tq
