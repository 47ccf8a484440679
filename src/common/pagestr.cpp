#include "common/pagestr.h"

#include <cstdio>
#include <cstring>

namespace tq {

PageStr format_page(std::uint16_t pageno) {
  PageStr s{};
  const int shown = shown_page(pageno);
  if (shown > 9999 || shown < -999) {
    std::memcpy(s.data(), page_overflow, pnum_len);
  } else {
    std::snprintf(s.data(), s.size(), "%4d", shown);
  }
  return s;
}

}  // namespace tq
