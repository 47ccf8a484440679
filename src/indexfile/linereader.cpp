/*
 * Builds a line by appending stretches from a fixed buffer until a line feed turns up, refilling
 * whenever the buffer runs out, so a line may span many reads.
 */
#include "indexfile/linereader.h"

#include <algorithm>
#include <cstring>

namespace tq {

LineReader::LineReader(InputFile& file, std::uint64_t begin, std::uint64_t end)
    : file_(&file), buffered_at_(begin), end_(end) {}

bool LineReader::refill() {
  buffered_at_ += len_;
  pos_ = len_ = 0;
  if (buffered_at_ >= end_) return false;
  const std::uint64_t left = end_ - buffered_at_;
  const std::size_t want = left < buf_.size() ? static_cast<std::size_t>(left) : buf_.size();
  len_ = file_->read_at(buffered_at_, std::span<char>(buf_.data(), want));
  return len_ > 0;
}

bool LineReader::next(std::string& line, std::size_t keep) {
  line.clear();
  bool any = false;
  bool cut = false;
  while (pos_ < len_ || refill()) {
    any = true;
    const char* const from = buf_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', len_ - pos_));
    const std::size_t stretch = static_cast<std::size_t>((lf ? lf : buf_.data() + len_) - from);
    // Room counts what earlier buffers gave. With keep 3, "one\r" fits its 4 bytes and loses the
    // carriage return; with keep 2 it is cut to "one", and a cut line's last byte is never
    // stripped.
    const std::size_t room = keep + 1 - std::min(line.size(), keep + 1);
    cut = cut || stretch > room;
    line.append(from, std::min(stretch, room));
    pos_ += stretch;
    if (lf) {
      ++pos_;
      break;
    }
  }
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace tq
