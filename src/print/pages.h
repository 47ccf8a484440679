#pragma once
// The pages of a printed entry: first every page of its index words once, in the index's
// own order, then the same as a book prints them, with runs of consecutive pages as
// ranges. A page is read from its line once, as the number the book shows.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// A page of an entry: the number the book shows, or the overflow mark.
struct EntryPage {
  int shown = 0;
  bool overflow = false;
  bool operator==(const EntryPage&) const = default;
};

// Every page of an entry once, in the index's order (its page strings' byte order).
using EntryPages = std::vector<EntryPage>;

// The pages of index lines (each one that check_index_line accepts, without its line
// end) put together: every page of any of them once. Several lines are merged as the
// merge of index files merges a word's lines.
void union_pages(std::span<const std::string_view> lines, EntryPages& out);

enum class RangeStyle { expanded, chicago, minimal };

struct RangeRules {
  unsigned shortest = 3;  // pages a run needs to become a range; 0: never
  RangeStyle style = RangeStyle::expanded;
  // The text's first page, when it is below 1 and the pages before page 1 are front
  // matter: those print as lowercase Roman numerals counted from it (i, ii, ...), before
  // the other pages, and a range of them in full (iii-vii). 1 or more: no front matter.
  int front_matter_from = 1;
};

// A page as printed ("12", "-3", "****", "xiv"), held in place: an entry's pages, of
// which there are thousands, make no strings. The longest is the Roman numeral of a
// front matter counted from page -32768 (31888, 43 letters).
class PageText {
 public:
  static constexpr std::size_t capacity = 43;
  PageText() {}  // not "= default", which would clear the characters first
  // text: at most capacity characters, the rest cut.
  explicit PageText(std::string_view text) { assign(text); }
  void assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(std::min(text.size(), capacity));
    std::copy_n(text.data(), size_, chars_.data());
  }
  // The number's digits, a minus before them.
  void assign(int number) {
    size_ = static_cast<std::uint8_t>(std::to_chars(chars_.data(), chars_.data() + capacity, number).ptr - chars_.data());
  }
  std::string_view view() const { return {chars_.data(), size_}; }
  bool empty() const { return size_ == 0; }
  bool operator==(const PageText& other) const { return view() == other.view(); }

 private:
  std::array<char, capacity> chars_;  // only the first size_ are ever looked at
  std::uint8_t size_ = 0;
};

// One page ("12", "-3", "****"), or a range: first and last as printed ("321", "28").
struct PageItem {
  PageItem() {}  // the same
  PageText first;
  PageText last;  // empty for a single page
  bool operator==(const PageItem&) const = default;
};

// The pages as printed, in the index's order. A range is a run of pages in that order
// each one more than the one before, at least rules.shortest of them and never fewer
// than two; the overflow mark and negative pages (which the index orders from -1 down)
// stand alone.
void page_items(const EntryPages& pages, const RangeRules& rules, std::vector<PageItem>& out);

// n (1 or more) in lowercase Roman numerals: xiv.
std::string roman(int n);

// The last page of the range first..last (first < last) as the style prints it:
// expanded 321-328; chicago 71-72, 100-104, 101-8, 321-28, 1496-500; minimal 321-8.
std::string range_end(int first, int last, RangeStyle style);

}  // namespace tq
