#include "print/pages.h"

#include <algorithm>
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

// The page as the book shows it; front: as front matter numbers it.
void set_page_text(PageText& out, const EntryPage& page, bool front, const RangeRules& rules) {
  if (front) return out.assign(roman(page.shown - rules.front_matter_from + 1));
  if (page.overflow) return out.assign(page_overflow);
  out.assign(page.shown);
}

// The digits of last from the first one that differs from first's on: both have as many
// digits, or all of last's.
std::string changed_part(const std::string& first, const std::string& last) {
  if (first.size() != last.size()) return last;
  std::size_t at = 0;
  while (at < last.size() && first[at] == last[at]) ++at;
  return last.substr(at);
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

std::string range_end(int first, int last, RangeStyle style) {
  const std::string full = std::to_string(last);
  if (style == RangeStyle::expanded) return full;
  const std::string changed = changed_part(std::to_string(first), full);
  if (style == RangeStyle::minimal) return changed;
  // Chicago: every digit below 100 and from a hundred on; the changed digits alone
  // after 101 to 109; at least two of them after 110 to 199.
  if (first < 100 || first % 100 == 0) return full;
  if (first % 100 < 10) return changed;
  return changed.size() >= 2 ? changed : full.substr(full.size() - 2);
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
      PageItem& range = out.emplace_back();
      set_page_text(range.first, pages[at], front, rules);
      if (front) {
        set_page_text(range.last, pages[end - 1], front, rules);
      } else {
        range.last.assign(range_end(pages[at].shown, pages[end - 1].shown, rules.style));
      }
    } else {
      for (std::size_t p = at; p < end; ++p) set_page_text(out.emplace_back().first, pages[p], front, rules);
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
