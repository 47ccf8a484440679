#pragma once
// The pages of a printed entry: first every page of its index words once, in the index's
// own order, then the same as a book prints them, with runs of consecutive pages as
// ranges. A page is read from its line once, as the number the book shows.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A page as the book prints it, kept as its number and written out only into the entry
// (put_page): in Arabic numerals ("12", "-3"), as the overflow mark, or in Roman
// numerals (front matter); of the end of a range only the digits its style shows
// (321-28). An entry's pages, of which there are thousands, so make no strings.
struct PrintedPage {
  enum class Kind : std::uint8_t { none, arabic, overflow, roman };
  Kind kind = Kind::none;  // none: no page, the last of an item that is a single page
  std::uint8_t cut = 0;    // arabic: how many of its first digits are not shown
  int number = 0;          // arabic: the page; roman: the numeral's value
  // Written in letters and digits alone: no minus, no overflow mark.
  bool letters_and_digits() const { return kind == Kind::roman || (kind == Kind::arabic && number >= 0); }
  bool operator==(const PrintedPage&) const = default;
};

// The most characters a page is written in: the Roman numeral of a front matter counted
// from page -32768 (31888).
inline constexpr std::size_t most_page_chars = 43;

// Writes the page's characters to the start of `to`; returns how many.
std::size_t put_any_page(const PrintedPage& page, std::span<char, most_page_chars> to);

// "00" to "99".
inline constexpr std::array<char, 200> two_digits = [] {
  std::array<char, 200> out{};
  for (std::size_t i = 0; i < 100; ++i) {
    out[2 * i] = static_cast<char>('0' + i / 10);
    out[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return out;
}();

// The same, and fast for a page from 0 to 9999, the most of them: its four digits made
// at once and stored as one number, the first ones that are 0 shifted out, with no
// branch and no call. The bytes after them in `to` are left as they come.
inline std::size_t put_page(const PrintedPage& page, std::span<char, most_page_chars> to) {
  const auto n = static_cast<std::uint32_t>(page.number);
  if (page.kind != PrintedPage::Kind::arabic || page.cut != 0 || n > 9999) return put_any_page(page, to);
  const std::uint32_t len = 1 + (n >= 10) + (n >= 100) + (n >= 1000);
  std::array<char, 4> digits{};
  std::memcpy(digits.data(), &two_digits[2 * (n / 100)], 2);
  std::memcpy(digits.data() + 2, &two_digits[2 * (n % 100)], 2);
  std::uint32_t four = 0;  // the digits in the order of memory
  std::memcpy(&four, digits.data(), sizeof four);
  const std::uint32_t zeros = 8 * (4 - len);  // the bits of the leading zeros
  four = std::endian::native == std::endian::little ? four >> zeros : four << zeros;
  std::memcpy(to.data(), &four, sizeof four);
  return len;
}

// One page ("12", "-3", "****"), or a range: first and last as printed ("321", "28").
struct PageItem {
  PrintedPage first;
  PrintedPage last;  // of kind none for a single page
  bool operator==(const PageItem&) const = default;
};

// The pages as printed, in the index's order. A range is a run of pages in that order
// each one more than the one before, at least rules.shortest of them and never fewer
// than two; the overflow mark and negative pages (which the index orders from -1 down)
// stand alone.
void page_items(const EntryPages& pages, const RangeRules& rules, std::vector<PageItem>& out);

// n (1 or more) in lowercase Roman numerals: xiv.
std::string roman(int n);

// How many of the first digits of the last page of the range first..last (first < last,
// both 0 or more) the style leaves out: expanded 321-328; chicago 71-72, 100-104, 101-8,
// 321-28, 1496-500; minimal 321-8.
std::uint8_t range_end_cut(int first, int last, RangeStyle style);

}  // namespace tq
