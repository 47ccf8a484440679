#pragma once
// A further page of an index line written by conversion of every page string: the plain
// twin the tests hold append_further_page, which copies a page that reads as its own
// number as it stands, against. Only the tests link it.
#include <string>
#include <string_view>

#include "indexfile/indexline.h"

namespace tq {

void append_further_page_plain(std::string& out, std::string_view page);

// The page strings of a line that passed check_index_line, in the line's order, each
// converted as the writer prints it: what the tests read a line's pages back with.
class PageCursor {
 public:
  explicit PageCursor(std::string_view line);
  bool done() const { return done_; }
  std::string_view page() const { return {page_.data(), pnum_len}; }
  void next();

 private:
  std::string_view rest_;  // the further pages not yet read, each with its comma
  PageStr page_{};
  bool done_ = false;
};

}  // namespace tq
