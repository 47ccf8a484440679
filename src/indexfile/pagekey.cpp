#include "indexfile/pagekey.h"

#include "indexfile/indexline.h"

namespace tq {

namespace {

constexpr std::size_t most_plain_digits = 4;  // pages 0 to 9999 print as their page string's digits

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key of the page string that is `len` digits right-aligned after blanks.
PageKey right_aligned(const char* digits, std::size_t len) {
  PageKey key = 0x20202020u;  // four blanks
  for (std::size_t i = 0; i < len; ++i) key = key << 8 | static_cast<unsigned char>(digits[i]);
  return key;
}

}  // namespace

void append_page_string(std::string& out, PageKey key) {
  const char s[4] = {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
                     static_cast<char>(key)};
  out.append(s, sizeof s);
}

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

// Fast for a number of at most four digits without a leading zero (pages 0 to 9999):
// its page string is the digits right-aligned, so no conversion is needed. Only the
// numbers of negative pages (five digits) and the overflow mark take the writer's way.
std::optional<FurtherPage> further_page_at(std::string_view rest) {
  std::size_t len = 0;
  while (len < rest.size() && len <= most_plain_digits && is_digit(rest[len])) ++len;
  const bool ended = len == rest.size() || rest[len] == ',';
  if (ended && len >= 1 && len <= most_plain_digits && (rest[0] != '0' || len == 1)) {
    return FurtherPage{right_aligned(rest.data(), len), len};
  }
  len = std::min(rest.find(','), rest.size());
  const auto page = further_page_string(rest.substr(0, len));
  if (!page) return std::nullopt;
  return FurtherPage{page_key(page->data()), len};
}

}  // namespace tq
