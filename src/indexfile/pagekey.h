#pragma once
// Page strings as numbers: a page string's four bytes read as one number, so that the
// pages of index lines are compared and ordered without being converted back and forth.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ordered.h"

namespace tq {

// The page string's four bytes, first byte highest: their order is the strings' order.
using PageKey = std::uint32_t;

inline PageKey page_key(const char* page_string) { return ordered4(page_string); }

// The page string of a key, appended as its four characters.
void append_page_string(std::string& out, PageKey key);

// The key of a first-page field when the writer makes that field of its page.
std::optional<PageKey> first_page_key(std::string_view field);

// A further page: its key and the length of the number the writer printed for it.
struct FurtherPage {
  PageKey key;
  std::size_t len;
};

// The further page whose number starts rest and ends at the next comma or the end of
// rest, when the writer prints that number for a page.
std::optional<FurtherPage> further_page_at(std::string_view rest);

}  // namespace tq
