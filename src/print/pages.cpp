#include "print/pages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#include "common/pagestr.h"
#include "common/wrec.h"
#include "indexfile/indexline.h"
#include "indexfile/wordmerge.h"
#include "platform/decimal.h"

namespace tq {

namespace {

constexpr std::size_t pages_at = word_len + 1;          // the first page field
constexpr std::size_t further_at = pages_at + pnum_len;  // the first further page's comma

EntryPage first_page(std::string_view field) {
  if (field == page_overflow) return EntryPage{0, true};
  return EntryPage{decimal_value(field), false};
}

// The pages of a line, in its order: each number read once, where it stands, in one
// pass over the line. A further page is its page string's 16 bits as an unsigned
// number, or the mark.
void append_line_pages(std::string_view line, EntryPages& out) {
  out.push_back(first_page(line.substr(pages_at, pnum_len)));
  for (std::size_t at = further_at; at < line.size();) {
    std::size_t end = at + 1;  // at the comma after the number, or the line's end
    unsigned value = 0;
    for (; end < line.size() && line[end] != ','; ++end) value = value * 10 + static_cast<unsigned>(line[end] - '0');
    const bool mark = end == at + 1 || line[at + 1] == '*';
    out.push_back(mark ? EntryPage{0, true} : EntryPage{shown_page(static_cast<std::uint16_t>(value)), false});
    at = end;
  }
}

bool follows(const EntryPage& before, const EntryPage& page) {
  return !before.overflow && !page.overflow && page.shown == before.shown + 1;
}

// The page as the book prints it; front: as front matter numbers it.
PrintedPage printed(const EntryPage& page, bool front, const RangeRules& rules) {
  if (front) return {PrintedPage::Kind::roman, 0, page.shown - rules.front_matter_from + 1};
  if (page.overflow) return {PrintedPage::Kind::overflow, 0, 0};
  return {PrintedPage::Kind::arabic, 0, page.shown};
}

// The number as "%d" writes it, at the start of into.
std::string_view put_number(int number, std::span<char> into) {
  return {into.data(), static_cast<std::size_t>(std::to_chars(into.data(), into.data() + into.size(), number).ptr - into.data())};
}

}  // namespace

void union_pages(std::span<const std::string_view> lines, EntryPages& out) {
  out.clear();
  if (lines.empty()) return;
  if (lines.size() == 1) return append_line_pages(lines.front(), out);
  // Only the merged line's pages are read: its word is that of one of the lines.
  WordMerger merger;
  std::string merged;
  if (merger.merge(lines, merged) != lines.size()) return;
  append_line_pages(std::string_view(merged).substr(0, merged.size() - index_line_end.size()), out);
}

// A page of the book from 0 to 9999, the most of them: its four digits made at once and
// stored as one number, the first ones that are 0 shifted out, with no branch and no
// call. The bytes after them in `to` are left as they come.
std::size_t put_page_number(int page, std::span<char, most_page_chars> to) {
  const auto n = static_cast<std::uint32_t>(page);
  const std::uint32_t len = 1 + (n >= 10) + (n >= 100) + (n >= 1000);
  const std::uint32_t digits[4] = {n / 1000 + '0', n / 100 % 10 + '0', n / 10 % 10 + '0', n % 10 + '0'};
  std::uint32_t four = 0;  // the digits in the order of memory
  if constexpr (std::endian::native == std::endian::little) {
    four = (digits[0] | digits[1] << 8 | digits[2] << 16 | digits[3] << 24) >> (8 * (4 - len));
  } else {
    four = (digits[0] << 24 | digits[1] << 16 | digits[2] << 8 | digits[3]) << (8 * (4 - len));
  }
  std::memcpy(to.data(), &four, sizeof four);
  return len;
}

std::uint8_t range_end_cut(int first, int last, RangeStyle style) {
  if (style == RangeStyle::expanded) return 0;
  std::array<char, decimal_room> first_digits{};
  std::array<char, decimal_room> last_digits{};
  const std::string_view from = put_number(first, first_digits);
  const std::string_view full = put_number(last, last_digits);
  // The changed part of last: from the first digit that differs from first's on, when
  // both have as many digits; else all of them.
  std::size_t same = 0;
  if (from.size() == full.size()) {
    while (same < full.size() && from[same] == full[same]) ++same;
  }
  const auto cut = [](std::size_t n) { return static_cast<std::uint8_t>(n); };
  if (style == RangeStyle::minimal) return cut(same);
  // Chicago: every digit below 100 and from a hundred on; the changed digits alone
  // after 101 to 109; at least two of them after 110 to 199.
  if (first < 100 || first % 100 == 0) return 0;
  if (first % 100 < 10) return cut(same);
  return cut(full.size() - same >= 2 ? same : full.size() - 2);
}

std::size_t put_page(const PrintedPage& page, std::span<char, most_page_chars> to) {
  switch (page.kind) {
    case PrintedPage::Kind::none: return 0;
    case PrintedPage::Kind::overflow: return std::copy_n(page_overflow, pnum_len, to.begin()) - to.begin();
    case PrintedPage::Kind::roman: {
      const std::string numeral = roman(page.number);
      return std::copy_n(numeral.begin(), std::min(numeral.size(), to.size()), to.begin()) - to.begin();
    }
    case PrintedPage::Kind::arabic: {
      if (page.number >= 0 && page.number <= 9999 && page.cut == 0) return put_page_number(page.number, to);
      const std::size_t len = put_number(page.number, to).size();
      if (page.cut > 0) std::copy(to.begin() + page.cut, to.begin() + len, to.begin());
      return len - page.cut;
    }
  }
  return 0;
}

std::string roman(int n) {
  constexpr std::pair<int, std::string_view> numerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
  };
  std::string out;
  for (const auto& [value, digits] : numerals) {
    for (; n >= value; n -= value) out += digits;
  }
  return out;
}

namespace {

// Runs of consecutive pages as ranges; front: the pages as front matter numbers them.
void add_runs(const EntryPages& pages, const RangeRules& rules, bool front, std::vector<PageItem>& out) {
  const std::size_t shortest = std::max<std::size_t>(rules.shortest, 2);
  for (std::size_t at = 0; at < pages.size();) {
    std::size_t end = at + 1;  // one past the run of consecutive pages that starts at `at`
    while (end < pages.size() && follows(pages[end - 1], pages[end])) ++end;
    if (rules.shortest > 0 && end - at >= shortest) {
      PrintedPage last = printed(pages[end - 1], front, rules);
      if (!front) last.cut = range_end_cut(pages[at].shown, pages[end - 1].shown, rules.style);
      out.push_back({printed(pages[at], front, rules), last});
    } else {
      for (std::size_t p = at; p < end; ++p) out.push_back({printed(pages[p], front, rules), {}});
    }
    at = end;
  }
}

}  // namespace

void page_items(const EntryPages& pages, const RangeRules& rules, std::vector<PageItem>& out) {
  out.clear();
  if (rules.front_matter_from >= 1) return add_runs(pages, rules, false, out);
  EntryPages front;
  EntryPages rest;
  for (const EntryPage& p : pages) {
    const bool in_front = !p.overflow && p.shown >= rules.front_matter_from && p.shown <= 0;
    (in_front ? front : rest).push_back(p);
  }
  // The index puts 0 first and the pages below it after 9; the book, from its first page.
  std::sort(front.begin(), front.end(), [](const EntryPage& a, const EntryPage& b) { return a.shown < b.shown; });
  add_runs(front, rules, true, out);
  add_runs(rest, rules, false, out);
}

}  // namespace tq
