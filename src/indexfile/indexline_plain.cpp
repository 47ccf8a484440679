#include "indexfile/indexline_plain.h"

#include <cstdint>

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

}  // namespace tq
