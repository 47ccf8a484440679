#pragma once
// The lines of a stretch of an index file, seen in place in a buffer the caller gives:
// no line is copied. Several stretches of one open file are read side by side, each
// through its own window, and threads may read one file at once through windows of
// their own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/inputfile.h"

namespace tq {

class LineWindow {
 public:
  enum class Got { line, end, too_long, read_error };

  // The bytes from begin up to end (or the end of the file, if it comes first), read
  // into buffer; a line is seen whole when it fits in the buffer with its line end.
  LineWindow(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer);

  // The next line. too_long: the buffer is full and holds no line end.
  Got next();
  // The line next() gave, without its line feed and a carriage return before it; and
  // the same with them. Both hold until the next call.
  std::string_view line() const { return {buf_.data() + line_at_, line_len_}; }
  std::string_view bytes() const { return {buf_.data() + line_at_, bytes_len_}; }
  // Where the next line starts.
  std::uint64_t offset() const { return read_to_ - (len_ - pos_); }
  // How far the file has been read: short of end when the file ended first.
  std::uint64_t read_to() const { return read_to_; }
  // A larger buffer, after too_long: what the window holds moves into it.
  void move_to(std::span<char> larger);

 private:
  Got take_line(std::size_t line_end, std::size_t next);

  const InputFile* file_;
  std::span<char> buf_;  // not cleared: only what a read filled is looked at
  std::uint64_t read_to_;  // file offset of buf_[len_]
  std::uint64_t end_;
  std::size_t pos_ = 0;  // where the bytes not yet taken start
  std::size_t len_ = 0;
  std::size_t line_at_ = 0;
  std::size_t line_len_ = 0;
  std::size_t bytes_len_ = 0;
  bool ended_ = false;  // nothing more to read
};

}  // namespace tq
