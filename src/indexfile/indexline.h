#pragma once
// The line format of an index file, written and read back: every program that makes or
// reads a .tql file goes through here.
//   characters 1-20: a word of capitals, blank-filled     21: a blank
//   22-25: the first page string                         then ",N" for every further page
//   CR LF
// The pages are distinct and ascending in byte order of their page strings; a further
// page is written as the page string's number taken as an unsigned 16-bit value, or the
// overflow mark as it is. A line read back is accepted only when it is exactly what the
// writer makes of its word and pages, and a further page's number is turned back into
// the page string a run held for it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/pagestr.h"
#include "common/wrec.h"

namespace tq {

inline constexpr std::string_view index_line_end = "\r\n";
inline constexpr std::size_t pages_at = word_len + 1;          // where the first page starts
inline constexpr std::size_t further_at = pages_at + pnum_len;  // where the further pages start

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The start of a word's line: the word field (20 characters), a blank, the first page
// string (4 characters).
void append_line_start(std::string& out, std::string_view word, std::string_view page);

// A further page: a comma, then the page string's number as an unsigned 16-bit value,
// or the overflow mark as it is.
void append_further_page(std::string& out, std::string_view page);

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

// The fault of a line that is not an index line, and its column.
LineCheck check_index_line(std::string_view line);
// The same, every page converted as the writer would: where the fast check sends every
// line it cannot certify, to name its fault, and what the tests hold the fast check to.
LineCheck check_index_line_by_conversion(std::string_view line);

}  // namespace tq
