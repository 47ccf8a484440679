#pragma once
// A further page of an index line written by conversion of every page string: the plain
// twin the tests hold append_further_page, which copies a page that reads as its own
// number as it stands, against. Only the tests link it.
#include <string>
#include <string_view>

namespace tq {

void append_further_page_plain(std::string& out, std::string_view page);

}  // namespace tq
