#pragma once
// The lines of a stretch of an index file, seen in place in a buffer the caller gives:
// no line is copied. Several stretches of one open file are read side by side, each
// through its own window, and threads may read one file at once through windows of
// their own. A window is small (the merge holds one for every run), so its buffer is
// at most 4 GB.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/inputfile.h"

namespace tq {

class LineWindow {
 public:
  enum class Got : std::uint8_t { line, end, too_long, read_error };

  // The bytes from begin up to end (or the end of the file, if it comes first), read
  // into buffer; a line is seen whole when it fits in the buffer with its line end.
  LineWindow(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer);

  // The next line. too_long: the buffer is full and holds no line end. read_error:
  // last_error_text() (syserror.h) says why, asked at once.
  Got next();
  // The line next() gave, without its line feed and a carriage return before it; and
  // the same with them. Both hold until the next call.
  std::string_view line() const { return {buf_ + line_at_, line_len_}; }
  std::string_view bytes() const { return {buf_ + line_at_, bytes_len_}; }
  // Where the next line starts.
  std::uint64_t offset() const { return read_to_ - (len_ - pos_); }
  // How far the file has been read: short of end() when the file ended first.
  std::uint64_t read_to() const { return read_to_; }
  std::uint64_t end() const { return end_; }
  // Right after the window is made: the first `filled` bytes of its buffer already hold
  // the stretch's first bytes (several windows' buffers filled by one read).
  void preloaded(std::size_t filled);
  // A larger buffer, after too_long: what the window holds moves into it.
  void move_to(std::span<char> larger);

 private:
  Got take_line(std::uint32_t line_end, std::uint32_t next);

  const InputFile* file_;
  char* buf_;  // not cleared: only what a read filled is looked at
  std::uint64_t read_to_;  // file offset of buf_[len_]
  std::uint64_t end_;
  std::uint32_t cap_;
  std::uint32_t pos_ = 0;  // where the bytes not yet taken start
  std::uint32_t len_ = 0;
  std::uint32_t line_at_ = 0;
  std::uint32_t line_len_ = 0;
  std::uint32_t bytes_len_ = 0;
  bool ended_ = false;  // nothing more to read
};

}  // namespace tq
