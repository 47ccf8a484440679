#include "indexfile/pagekey.h"

#include "indexfile/indexline.h"

namespace tq {

// Fast for a page from 0 to 9999, blanks and then digits without a leading zero, which
// is already its page string; any other field is converted as the writer would.
std::optional<PageKey> first_page_key(std::string_view field) {
  if (field.size() != pnum_len) return std::nullopt;
  std::size_t at = 0;
  while (at + 1 < pnum_len && field[at] == ' ') ++at;
  bool plain = field[at] != '0' || at + 1 == pnum_len;
  for (std::size_t i = at; i < pnum_len; ++i) plain = plain && is_digit(field[i]);
  if (plain) return page_key(field.data());
  const auto page = first_page_string(field);
  if (!page) return std::nullopt;
  return page_key(page->data());
}

std::optional<FurtherPage> further_page_converted(std::string_view rest) {
  const std::size_t len = std::min(rest.find(','), rest.size());
  const auto page = further_page_string(rest.substr(0, len));
  if (!page) return std::nullopt;
  return FurtherPage{page_key(page->data()), len};
}

}  // namespace tq
