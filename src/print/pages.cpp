#include "print/pages.h"

#include <algorithm>
#include <cstring>

#include "indexfile/indexline.h"
#include "indexfile/wordmerge.h"
#include "platform/decimal.h"

namespace tq {

namespace {

std::string_view page_view(const PageStr& page) { return {page.data(), pnum_len}; }

// The page as printed: its page string without the blanks that align it.
std::string page_text(const PageStr& page) {
  const std::string_view s = page_view(page);
  return std::string(s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

bool is_overflow(const PageStr& page) { return page_view(page) == page_overflow; }

int page_number(const PageStr& page) { return decimal_value(page_view(page)); }

// The digits of last from the first one that differs from first's on: both have as many
// digits, or all of last's.
std::string changed_part(const std::string& first, const std::string& last) {
  if (first.size() != last.size()) return last;
  std::size_t at = 0;
  while (at < last.size() && first[at] == last[at]) ++at;
  return last.substr(at);
}

}  // namespace

// The lines merged as the merge of index files merges one word's lines, and the pages
// of the line that gives read back.
void union_pages(std::span<const std::string_view> lines, PageStrings& out) {
  out.clear();
  if (lines.empty()) return;
  std::string merged;
  WordMerger merger;
  if (merger.merge(lines, merged) != lines.size()) return;  // lines that were not checked
  merged.resize(merged.size() - index_line_end.size());
  for (PageCursor c(merged); !c.done(); c.next()) {
    PageStr page{};
    std::memcpy(page.data(), c.page().data(), pnum_len);
    out.push_back(page);
  }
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

void page_items(const PageStrings& pages, const RangeRules& rules, std::vector<PageItem>& out) {
  out.clear();
  const std::size_t shortest = std::max<std::size_t>(rules.shortest, 2);
  for (std::size_t at = 0; at < pages.size();) {
    std::size_t end = at + 1;  // one past the run of consecutive pages that starts at `at`
    while (end < pages.size() && !is_overflow(pages[end - 1]) && !is_overflow(pages[end]) &&
           page_number(pages[end]) == page_number(pages[end - 1]) + 1) {
      ++end;
    }
    if (rules.shortest > 0 && end - at >= shortest) {
      out.push_back({page_text(pages[at]), range_end(page_number(pages[at]), page_number(pages[end - 1]), rules.style)});
    } else {
      for (std::size_t p = at; p < end; ++p) out.push_back({page_text(pages[p]), ""});
    }
    at = end;
  }
}

}  // namespace tq
