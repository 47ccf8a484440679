#include "indexfile/indexline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "indexfile/pagekey.h"
#include "platform/decimal.h"

namespace tq {

namespace {

constexpr std::size_t longest_further_number = 5;             // "65535"

constexpr std::size_t digits(unsigned v) {
  std::size_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

// Every page string is on the line once; the overflow mark among the further pages.
constexpr std::size_t longest_line = [] {
  std::size_t n = further_at + 1 + pnum_len;
  for (int shown = -999; shown <= 9999; ++shown) n += 1 + digits(static_cast<std::uint16_t>(shown));
  return n;
}();

PageStr overflow_page() {
  PageStr s{};
  std::memcpy(s.data(), page_overflow, pnum_len);
  return s;
}

bool page_less(const PageStr& a, const PageStr& b) { return std::memcmp(a.data(), b.data(), pnum_len) < 0; }

// The column of the first character that keeps the field from being a word of capitals
// blank-filled to 20, or 0 when it is one.
std::size_t word_field_fault(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] >= 'A' && field[i] <= 'Z') ++i;
  if (i == 0) return 1;
  for (; i < field.size(); ++i) {
    if (field[i] != ' ') return i + 1;
  }
  return 0;
}

// The further pages from `at` on: each a comma and a number, ascending after `previous`.
LineCheck check_further_pages(std::string_view line, PageStr previous) {
  for (std::size_t at = further_at; at < line.size();) {
    if (line[at] != ',') return {LineFault::no_comma, at + 1};
    const std::size_t end = std::min(line.find(',', at + 1), line.size());
    const auto page = further_page_string(line.substr(at + 1, end - at - 1));
    if (!page) return {LineFault::further_page, at + 2};
    if (!page_less(previous, *page)) return {LineFault::page_order, at + 2};
    previous = *page;
    at = end;
  }
  return {};
}

// Fast because a page as the program writes it, blanks and then a number without
// leading zeros, already reads as its unsigned value: its digits are copied as they
// stand, with no conversion and no string made. False for any other page string.
bool append_plain_number(std::string& out, std::string_view page) {
  std::size_t at = 0;
  while (at < page.size() && page[at] == ' ') ++at;
  if (at == page.size() || !is_digit(page[at]) || (page[at] == '0' && at + 1 != page.size())) return false;
  for (std::size_t i = at + 1; i < page.size(); ++i) {
    if (!is_digit(page[i])) return false;
  }
  out.append(page.substr(at));
  return true;
}

// The page string's number as an unsigned 16-bit value, or the overflow mark as it is.
void append_page_value(std::string& out, std::string_view page) {
  if (page == page_overflow) {
    out += page;
  } else {
    out += std::to_string(static_cast<std::uint16_t>(decimal_value(page)));
  }
}

}  // namespace

void append_line_start(std::string& out, std::string_view word, std::string_view page) {
  out.append(word.data(), word_len);
  out += ' ';
  out.append(page.data(), pnum_len);
}

void append_further_page(std::string& out, std::string_view page) {
  out += ',';
  if (!append_plain_number(out, page)) append_page_value(out, page);
}

std::string_view fault_text(LineFault fault) {
  switch (fault) {
    case LineFault::none: return "";
    case LineFault::too_short: return "shorter than a word field and a first page";
    case LineFault::too_long: return "longer than any index line";
    case LineFault::word_field: return "the word field is not a word in capitals blank-filled to 20";
    case LineFault::no_blank: return "no blank after the word field";
    case LineFault::first_page: return "the first page is not a page number in 4 characters or ****";
    case LineFault::no_comma: return "a further page does not start with a comma";
    case LineFault::further_page: return "a further page is not a page number or ****";
    case LineFault::page_order: return "the pages are not in ascending order";
  }
  return "";
}

std::size_t longest_index_line() { return longest_line; }

std::optional<PageStr> first_page_string(std::string_view field) {
  if (field.size() != pnum_len) return std::nullopt;
  if (field == page_overflow) return overflow_page();
  const PageStr page = format_page(static_cast<std::uint16_t>(decimal_value(field)));
  if (field != std::string_view(page.data(), pnum_len)) return std::nullopt;
  return page;
}

std::optional<PageStr> further_page_string(std::string_view number) {
  if (number == page_overflow) return overflow_page();
  if (number.empty() || number.size() > longest_further_number ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::int32_t value = decimal_value(number);
  if (value > UINT16_MAX) return std::nullopt;
  const PageStr page = format_page(static_cast<std::uint16_t>(value));
  // Only a number the writer prints for that page string: no leading zero, and none
  // that stands for a page too big for the page string (the writer prints **** then).
  std::string printed;
  append_further_page(printed, std::string_view(page.data(), pnum_len));
  if (std::string_view(printed).substr(1) != number) return std::nullopt;
  return page;
}

// Fast because a line as the writer makes it is certified from the keys of its pages
// (pagekey.h), most of them digits taken as they stand; any line it cannot certify,
// a page of its own kind or a fault, goes to the plain check, which names the fault.
LineCheck check_index_line(std::string_view line) {
  if (line.size() < further_at || line.size() > longest_line || word_field_fault(word_field(line)) != 0 ||
      line[word_len] != ' ') {
    return check_index_line_by_conversion(line);
  }
  const auto first = first_page_key(line.substr(pages_at, pnum_len));
  if (!first) return check_index_line_by_conversion(line);
  PageKey previous = *first;
  for (std::size_t at = further_at; at < line.size();) {
    if (line[at] != ',') return check_index_line_by_conversion(line);
    const std::string_view rest = line.substr(at + 1);
    // The plain number taken apart from the converted one: the loop's key stays in a
    // register.
    FurtherPage page = plain_further_page(rest);
    if (page.len == 0) {
      const auto converted = further_page_converted(rest);
      if (!converted) return check_index_line_by_conversion(line);
      page = *converted;
    }
    if (page.key <= previous) return check_index_line_by_conversion(line);
    previous = page.key;
    at += 1 + page.len;
  }
  return {};
}

// The word field is looked at first, as far as the line goes: a line of text or of
// binary bytes shows itself there, whatever its length.
LineCheck check_index_line_by_conversion(std::string_view line) {
  if (line.size() > longest_line) return {LineFault::too_long, longest_line + 1};
  if (!line.empty()) {
    if (const std::size_t col = word_field_fault(word_field(line))) return {LineFault::word_field, col};
  }
  if (line.size() < further_at) return {LineFault::too_short, line.size() + 1};
  if (line[word_len] != ' ') return {LineFault::no_blank, word_len + 1};
  const auto first = first_page_string(line.substr(pages_at, pnum_len));
  if (!first) return {LineFault::first_page, pages_at + 1};
  return check_further_pages(line, *first);
}

}  // namespace tq
