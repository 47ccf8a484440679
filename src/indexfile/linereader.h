#pragma once
// The lines of a stretch of an index file, read through a buffer of its own, so that
// several stretches of one open file can be read side by side.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/inputfile.h"

namespace tq {

class LineReader {
 public:
  // The bytes from begin up to end (the end of the file, if it comes first).
  LineReader(InputFile& file, std::uint64_t begin, std::uint64_t end = UINT64_MAX);

  // The next line, without its line feed and a carriage return before it; false at the
  // end. Of a line longer than keep, only its first keep + 1 bytes are kept.
  bool next(std::string& line, std::size_t keep);
  // Where the next line starts.
  std::uint64_t offset() const { return buffered_at_ + pos_; }

 private:
  bool refill();

  InputFile* file_;
  std::uint64_t buffered_at_;  // file offset of buf_[0]
  std::uint64_t end_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::array<char, 8192> buf_;  // not cleared: only what a read filled is looked at
};

}  // namespace tq
