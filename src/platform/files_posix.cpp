#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace tq {

bool is_ordinary_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What has to go in front of the new lines for the file to end with a whole line: the
// line end of a whole last line that lacks it. A shorter unfinished last line is cut off.
std::string_view finish_last_line(int fd, off_t& size, std::size_t line_chars) {
  if (size == 0) return {};
  std::array<char, 64> end{};
  const std::size_t want = std::min<std::size_t>(std::min<std::size_t>(end.size(), line_chars + 2),
                                                 static_cast<std::size_t>(size));
  if (::pread(fd, end.data(), want, size - static_cast<off_t>(want)) != static_cast<ssize_t>(want)) return {};
  const std::string_view tail(end.data(), want);
  if (tail.back() == '\n') return {};
  const std::size_t lf = tail.rfind('\n');
  const bool whole_file = want == static_cast<std::size_t>(size);
  const std::size_t unfinished = lf != std::string_view::npos ? want - lf - 1 : whole_file ? want : line_chars + 2;
  if (unfinished < line_chars) {
    if (::ftruncate(fd, size - static_cast<off_t>(unfinished)) == 0) size -= static_cast<off_t>(unfinished);
    return {};
  }
  return tail.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

AppendResult append_whole(const std::string& path, std::string_view bytes, std::size_t line_chars) {
  const int mode = line_chars > 0 ? O_RDWR : O_WRONLY;
  // Not through a link: a link planted under an output file's name would send the
  // run's lines to a file outside the destination.
  const int fd = ::open(path.c_str(), mode | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return AppendResult::cannot_open;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return AppendResult::cannot_open;
  }
  off_t before = st.st_size;
  std::vector<char> joined;  // the line end and the new lines, still in one write
  if (line_chars > 0) {
    const std::string_view lead = finish_last_line(fd, before, line_chars);
    if (!lead.empty()) {
      joined.resize(lead.size() + bytes.size());
      std::copy(lead.begin(), lead.end(), joined.begin());
      std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(lead.size()));
      bytes = std::string_view(joined.data(), joined.size());
    }
  }
  if (!write_all(fd, bytes)) {
    // Cut back to the whole lines there were; the message names the file either way.
    if (::ftruncate(fd, before) != 0) {}
    ::close(fd);
    return AppendResult::cannot_write;
  }
  if (::close(fd) != 0) {
    if (::truncate(path.c_str(), before) != 0) {}
    return AppendResult::cannot_write;
  }
  return AppendResult::ok;
}

}  // namespace tq
