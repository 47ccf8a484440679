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

// With & and not &&: the three are cheap to find, and a branch for each would go either
// way at random.
bool follows(const EntryPage& before, const EntryPage& page) {
  return !before.overflow & !page.overflow & (page.shown == before.shown + 1);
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

std::size_t put_any_page(const PrintedPage& page, std::span<char, most_page_chars> to) {
  switch (page.kind) {
    case PrintedPage::Kind::none: return 0;
    case PrintedPage::Kind::overflow: std::memcpy(to.data(), page_overflow, pnum_len); return pnum_len;
    case PrintedPage::Kind::roman: {
      const std::string numeral = roman(page.number);
      const std::size_t len = std::min(numeral.size(), to.size());
      std::memcpy(to.data(), numeral.data(), len);
      return len;
    }
    case PrintedPage::Kind::arabic: {
      const std::size_t len = put_number(page.number, to).size();
      std::memmove(to.data(), to.data() + page.cut, len - page.cut);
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
// Fast because no branch asks whether a page follows the one before, which goes either
// way at random: every page is added as a page of its own, and a run that ends long
// enough for a range, which is seldom, is taken back and added as one.
void add_runs(const EntryPages& pages, const RangeRules& rules, bool front, std::vector<PageItem>& out) {
  const std::size_t shortest = rules.shortest > 0 ? std::max<std::size_t>(rules.shortest, 2) : SIZE_MAX;
  const auto close_run = [&](std::size_t end, std::size_t run) {  // the run of `run` pages before `end`
    PrintedPage last = printed(pages[end - 1], front, rules);
    if (!front) last.cut = range_end_cut(pages[end - run].shown, pages[end - 1].shown, rules.style);
    out.resize(out.size() - run);
    out.push_back({printed(pages[end - run], front, rules), last});
  };
  std::size_t run = 0;  // the pages of the run that ends at the page before
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const bool next = i > 0 && follows(pages[i - 1], pages[i]);
    // In numbers, for the compiler to make no branch of them: a run ends at a page that
    // does not follow, and a run of one more page goes on at one that does.
    if (run * !next >= shortest) close_run(i, run);
    run = 1 + run * next;
    out.push_back({printed(pages[i], front, rules), {}});
  }
  if (run >= shortest) close_run(pages.size(), run);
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
