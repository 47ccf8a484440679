#include "indexfile/wordmerge.h"

#include <algorithm>

#include "common/wrec.h"
#include "indexfile/indexline.h"

namespace tq {

namespace {


// The key of a line's last page, when it is a page of an index line.
std::optional<PageKey> last_page_key(std::string_view line, PageKey first) {
  if (line.size() == further_at) return first;
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos || comma < further_at) return std::nullopt;
  const auto page = further_page_at(line.substr(comma + 1));
  if (!page || comma + 1 + page->len != line.size()) return std::nullopt;
  return page->key;
}

}  // namespace

// Fast because the parts of a book have pages apart: when every line's pages end before
// the next line's begin, or on the page it begins with (the page a part ended and the
// next began on), taken in order of their first pages, the merged line is the lines one
// after the other, each later first page written as a further page unless it is the page
// just written. Only the first and the last page of each line are looked at then.
std::size_t WordMerger::merge(std::span<const std::string_view> lines, std::string& out) {
  spans_.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() < further_at) return i;
    const auto first = first_page_key(lines[i].substr(pages_at, pnum_len));
    const auto last = first ? last_page_key(lines[i], *first) : std::nullopt;
    if (!last) return i;
    spans_.push_back(Span{*first, *last, i});
  }
  std::sort(spans_.begin(), spans_.end(),
            [](const Span& a, const Span& b) { return a.first != b.first ? a.first < b.first : a.last < b.last; });
  for (std::size_t i = 1; i < spans_.size(); ++i) {
    if (spans_[i].first < spans_[i - 1].last) return merge_by_page(lines, out);
  }
  out.append(lines[spans_.front().line]);
  for (std::size_t i = 1; i < spans_.size(); ++i) {
    const std::string_view line = lines[spans_[i].line];
    if (spans_[i].first != spans_[i - 1].last) append_further_page(out, line.substr(pages_at, pnum_len));
    out.append(line.substr(further_at));
  }
  out += index_line_end;
  return lines.size();
}

// The page after `page` in its line: end at the line's end, bad at a number that is no
// page.
WordMerger::Next WordMerger::next_page(std::string_view line, Page& page) {
  const std::size_t at = page.len == 0 ? further_at : page.at + page.len;
  if (at == line.size()) return Next::end;
  if (line[at] != ',') return Next::bad;
  const auto next = further_page_at(line.substr(at + 1));
  if (!next) return Next::bad;
  page = Page{next->key, page.line, static_cast<std::uint32_t>(at + 1), static_cast<std::uint32_t>(next->len)};
  return Next::page;
}

// Lines whose pages interleave: their pages taken lowest first, each page once.
std::size_t WordMerger::merge_by_page(std::span<const std::string_view> lines, std::string& out) {
  const auto later = [](const Page& a, const Page& b) { return a.key > b.key; };
  heap_.clear();
  for (const Span& s : spans_) {
    heap_.push_back(Page{s.first, static_cast<std::uint32_t>(s.line), static_cast<std::uint32_t>(pages_at), 0});
  }
  std::make_heap(heap_.begin(), heap_.end(), later);
  bool any = false;
  PageKey written = 0;
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Page page = heap_.back();
    heap_.pop_back();
    const std::string_view line = lines[page.line];
    if (!any) {
      // The lowest page of all is the first page of the line whose first page is lowest.
      append_line_start(out, line.substr(0, word_len), line.substr(pages_at, pnum_len));
    } else if (page.key != written) {
      if (page.len == 0) {
        append_further_page(out, line.substr(pages_at, pnum_len));
      } else {
        out += ',';
        out.append(line.substr(page.at, page.len));
      }
    }
    any = true;
    written = page.key;
    const Next next = next_page(line, page);
    if (next == Next::bad) return page.line;
    if (next == Next::page) {
      heap_.push_back(page);
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  out += index_line_end;
  return lines.size();
}

}  // namespace tq
