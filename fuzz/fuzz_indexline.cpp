// Fuzz target: index lines read back. Every line of the input (split at LF) is checked,
// the fast check giving the plain check's fault and column; an accepted line must be
// exactly what the index writer makes of the page strings read from it, ascending and
// distinct; a refused one names a column within or just past it.
// The accepted lines merged as one word's must give an accepted line of all their pages.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "indexfile/indexline.h"
#include "indexfile/indexline_plain.h"
#include "indexfile/wordmerge.h"

namespace {

// The page strings of an accepted line, checked to ascend, with the line rebuilt by the
// writer's own formatting.
std::vector<std::string> pages_of(std::string_view line) {
  std::vector<std::string> pages;
  std::string rebuilt;
  for (tq::PageCursor p(line); !p.done(); p.next()) {
    const std::string page(p.page());
    FUZZ_CHECK(tq::first_page_string(page).has_value());
    FUZZ_CHECK(pages.empty() || pages.back() < page);
    if (pages.empty()) {
      tq::append_line_start(rebuilt, tq::word_field(line), page);
    } else {
      tq::append_further_page(rebuilt, page);
    }
    pages.push_back(page);
  }
  FUZZ_CHECK(rebuilt == line);
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> accepted;
  std::set<std::string> all_pages;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    const tq::LineCheck c = tq::check_index_line(line);
    const tq::LineCheck plain = tq::check_index_line_by_conversion(line);
    FUZZ_CHECK(c.fault == plain.fault && c.column == plain.column);
    if (c.fault == tq::LineFault::none) {
      for (const std::string& p : pages_of(line)) all_pages.insert(p);
      accepted.push_back(line);
    } else {
      FUZZ_CHECK(c.column >= 1 && c.column <= std::max(line.size(), tq::longest_index_line()) + 1);
      FUZZ_CHECK(!tq::fault_text(c.fault).empty());
    }
  }
  if (accepted.empty()) return 0;
  std::string merged;
  FUZZ_CHECK(tq::WordMerger().merge(accepted, merged) == accepted.size());
  FUZZ_CHECK(merged.ends_with(tq::index_line_end));
  merged.resize(merged.size() - tq::index_line_end.size());
  FUZZ_CHECK(tq::check_index_line(merged).fault == tq::LineFault::none);
  const std::vector<std::string> pages = pages_of(merged);
  FUZZ_CHECK(std::set<std::string>(pages.begin(), pages.end()) == all_pages);
  return 0;
}
