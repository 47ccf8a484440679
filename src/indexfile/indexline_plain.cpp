#include "indexfile/indexline_plain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/pagestr.h"
#include "platform/decimal.h"

namespace tq {

// A comma, then the page string's number as an unsigned 16-bit value, or the overflow
// mark as it is.
void append_further_page_plain(std::string& out, std::string_view page) {
  out += ',';
  if (page == page_overflow) {
    out += page;
  } else {
    out += std::to_string(static_cast<std::uint16_t>(decimal_value(page)));
  }
}

PageCursor::PageCursor(std::string_view line) : rest_(line.substr(further_at)) {
  std::memcpy(page_.data(), line.data() + pages_at, pnum_len);
}

void PageCursor::next() {
  if (rest_.empty()) {
    done_ = true;
    return;
  }
  const std::size_t end = std::min(rest_.find(',', 1), rest_.size());
  page_ = further_page_string(rest_.substr(1, end - 1)).value_or(*further_page_string(page_overflow));
  rest_.remove_prefix(end);
}

}  // namespace tq
