#include "indexfile/linewindow.h"

#include <algorithm>
#include <cstring>

namespace tq {

LineWindow::LineWindow(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::span<char> buffer)
    : file_(&file), buf_(buffer), read_to_(begin), end_(end) {}

LineWindow::Got LineWindow::take_line(std::size_t line_end, std::size_t next) {
  line_at_ = pos_;
  bytes_len_ = next - pos_;
  line_len_ = line_end - pos_;
  if (line_len_ > 0 && buf_[line_end - 1] == '\r') --line_len_;
  pos_ = next;
  return Got::line;
}

LineWindow::Got LineWindow::next() {
  for (;;) {
    const char* from = buf_.data() + pos_;
    if (const void* lf = std::memchr(from, '\n', len_ - pos_)) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buf_.data());
      return take_line(at, at + 1);
    }
    if (ended_) return pos_ == len_ ? Got::end : take_line(len_, len_);  // a last line without its line end
    // The start of a line is moved to the front, and the rest of the buffer filled.
    std::memmove(buf_.data(), from, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
    const std::uint64_t left = end_ - std::min(end_, read_to_);
    if (left == 0) {
      ended_ = true;
      continue;
    }
    if (len_ == buf_.size()) return Got::too_long;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf_.size() - len_, left));
    const auto got = file_->try_read_at(read_to_, buf_.subspan(len_, want));
    if (!got) return Got::read_error;
    if (*got == 0) ended_ = true;
    len_ += *got;
    read_to_ += *got;
  }
}

void LineWindow::move_to(std::span<char> larger) {
  std::memmove(larger.data(), buf_.data() + pos_, len_ - pos_);
  len_ -= pos_;
  pos_ = 0;
  buf_ = larger;
}

}  // namespace tq
