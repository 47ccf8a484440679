/*
 * Hands out lines as positions in the caller's buffer. When no line feed is left there, next()
 * moves the unfinished line to the front, reads more behind it and searches again. read_to_ grows
 * with len_, which keeps offset() right.
 */
#include "indexfile/linewindow.h"

#include <algorithm>
#include <cstring>

namespace tq {

LineWindow::LineWindow(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer)
    : file_(&file),
      buf_(buffer.data()),
      read_to_(begin),
      end_(end),
      cap_(static_cast<std::uint32_t>(std::min<std::size_t>(buffer.size(), UINT32_MAX))) {}

LineWindow::Got LineWindow::take_line(std::uint32_t line_end, std::uint32_t next) {
  line_at_ = pos_;
  bytes_len_ = next - pos_;
  line_len_ = line_end - pos_;
  // For "one\r\n" at 0, line_end is 4 and next 5: the line has 3 bytes, bytes() 5.
  if (line_len_ > 0 && buf_[line_end - 1] == '\r') --line_len_;
  pos_ = next;
  return Got::line;
}

LineWindow::Got LineWindow::next() {
  for (;;) {
    const char* from = buf_ + pos_;
    if (const void* lf = std::memchr(from, '\n', len_ - pos_)) {
      const auto at = static_cast<std::uint32_t>(static_cast<const char*>(lf) - buf_);
      return take_line(at, at + 1);
    }
    if (ended_) return pos_ == len_ ? Got::end : take_line(len_, len_);  // a last line without its line end
    // The start of a line is moved to the front, and the rest of the buffer filled.
    if (pos_ > 0) std::memmove(buf_, from, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    const std::uint64_t left = end_ - std::min(end_, read_to_);
    if (left == 0) {
      ended_ = true;
      continue;
    }
    // Asked only after the stretch's end, so a last line without a line end may fill the buffer
    // exactly.
    if (len_ == cap_) return Got::too_long;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(cap_ - len_, left));
    const auto got = file_->read_at(read_to_, std::span<char>(buf_ + len_, want));
    if (!got) return Got::read_error;
    if (*got == 0) ended_ = true;
    len_ += static_cast<std::uint32_t>(*got);
    read_to_ += *got;
  }
}

void LineWindow::preloaded(std::size_t filled) {
  len_ = static_cast<std::uint32_t>(std::min<std::size_t>(filled, cap_));
  read_to_ += len_;
}

void LineWindow::move_to(std::span<char> larger) {
  // The larger buffer must hold all bytes not yet taken. line_at_ is not adjusted, so line() and
  // bytes() mean nothing until next() gives a line.
  std::memmove(larger.data(), buf_ + pos_, len_ - pos_);
  len_ -= pos_;
  pos_ = 0;
  buf_ = larger.data();
  cap_ = static_cast<std::uint32_t>(std::min<std::size_t>(larger.size(), UINT32_MAX));
}

}  // namespace tq
