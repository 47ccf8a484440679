#include <algorithm>
#include <array>
#include <vector>

#include "platform/files.h"
#include "platform/files_os.h"

namespace tq {

namespace {

// The bytes after the last line feed, at most the window (a longer run counts as a line).
std::size_t last_line_length(std::string_view tail, std::uint64_t size, std::size_t line_chars) {
  const std::size_t lf = tail.rfind('\n');
  if (lf != std::string_view::npos) return tail.size() - lf - 1;
  return tail.size() == size ? tail.size() : unfinished_line_window(line_chars);
}

// What has to go in front of the new lines for the file to end with a whole line: the
// line end of a whole last line that lacks it. A shorter unfinished last line is cut off.
// False when the end cannot be read or cut.
bool finish_last_line(std::intptr_t handle, std::uint64_t& size, std::size_t line_chars, std::string_view& lead) {
  lead = {};
  if (size == 0) return true;
  std::array<char, 64> end{};
  const std::size_t window = std::min(end.size(), unfinished_line_window(line_chars));
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(window, size));
  if (!os::read_at(handle, size - want, end.data(), want)) return false;
  const std::string_view tail(end.data(), want);
  if (tail.back() == '\n') return true;
  if (const std::size_t unfinished = unfinished_line(tail, size, line_chars); unfinished > 0) {
    if (!os::cut_to(handle, size - unfinished)) return false;
    size -= unfinished;
    return true;
  }
  lead = tail.back() == '\r' ? "\n" : "\r\n";
  return true;
}

}  // namespace

std::size_t unfinished_line(std::string_view tail, std::uint64_t size, std::size_t line_chars) {
  if (tail.empty() || tail.back() == '\n') return 0;
  const std::size_t last = last_line_length(tail, size, line_chars);
  return last < line_chars ? last : 0;
}

bool OutputFile::read_at(std::uint64_t offset, char* into, std::size_t want) const {
  return os::read_at(handle_, offset, into, want);
}

void OutputFile::close_settled() {
  OutputFile closing;  // its destructor closes the handle, as every platform does
  closing.handle_ = handle_;
  handle_ = closed;
}

OutputFile::Result OutputFile::append(std::string_view bytes, std::size_t line_chars) {
  std::vector<char> joined;  // the line end and the new lines, still in one write
  if (line_chars > 0) {
    std::string_view lead;
    const bool repaired = finish_last_line(handle_, size_, line_chars, lead);
    settled_ = std::min(settled_, size_);
    if (!repaired) return Result::cannot_write;
    if (!lead.empty()) {
      joined.resize(lead.size() + bytes.size());
      std::copy(lead.begin(), lead.end(), joined.begin());
      std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(lead.size()));
      bytes = std::string_view(joined.data(), joined.size());
    }
  }
  if (!os::append_all(handle_, bytes)) {
    (void)os::cut_to(handle_, size_);
    return Result::cannot_write;
  }
  size_ += bytes.size();
  return Result::ok;
}

}  // namespace tq
