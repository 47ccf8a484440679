#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace tq {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Shortens the file to size, never lengthens it: a file cut meanwhile by someone else
// must not gain a run of NUL bytes.
bool cut_to(int fd, std::uint64_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (static_cast<std::uint64_t>(st.st_size) <= size) return true;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// What has to go in front of the new lines for the file to end with a whole line: the
// line end of a whole last line that lacks it. A shorter unfinished last line is cut off.
// False when the end cannot be read or cut.
bool finish_last_line(int fd, std::uint64_t& size, std::size_t line_chars, std::string_view& lead) {
  lead = {};
  if (size == 0) return true;
  std::array<char, 64> end{};
  const std::size_t want = std::min<std::size_t>(std::min<std::size_t>(end.size(), line_chars + 2),
                                                 static_cast<std::size_t>(size));
  if (::pread(fd, end.data(), want, static_cast<off_t>(size - want)) != static_cast<ssize_t>(want)) return false;
  const std::string_view tail(end.data(), want);
  if (tail.back() == '\n') return true;
  const std::size_t lf = tail.rfind('\n');
  const bool whole_file = want == size;
  const std::size_t unfinished = lf != std::string_view::npos ? want - lf - 1 : whole_file ? want : line_chars + 2;
  if (unfinished < line_chars) {
    if (!cut_to(fd, size - unfinished)) return false;
    size -= unfinished;
    return true;
  }
  lead = tail.back() == '\r' ? "\n" : "\r\n";
  return true;
}

}  // namespace

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool delete_file(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

OutputFile::~OutputFile() {
  if (is_open()) ::close(fd_of(handle_));
}

OutputFile::Result OutputFile::open(const std::string& path, bool readable) {
  // Not through a link: a link planted under an output file's name would send the
  // run's lines to a file outside the destination. Not waiting: a pipe planted there
  // would hold the run; it is then refused as not an ordinary file.
  const int flags = (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return Result::cannot_open;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::cannot_open;
  }
  handle_ = fd;
  size_ = settled_ = static_cast<std::uint64_t>(st.st_size);
  return Result::ok;
}

OutputFile::Result OutputFile::append(std::string_view bytes, std::size_t line_chars) {
  const int fd = fd_of(handle_);
  std::vector<char> joined;  // the line end and the new lines, still in one write
  if (line_chars > 0) {
    std::string_view lead;
    const bool repaired = finish_last_line(fd, size_, line_chars, lead);
    settled_ = std::min(settled_, size_);
    if (!repaired) return Result::cannot_write;
    if (!lead.empty()) {
      joined.resize(lead.size() + bytes.size());
      std::copy(lead.begin(), lead.end(), joined.begin());
      std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(lead.size()));
      bytes = std::string_view(joined.data(), joined.size());
    }
  }
  if (!write_all(fd, bytes)) {
    (void)cut_to(fd, size_);
    return Result::cannot_write;
  }
  size_ += bytes.size();
  return Result::ok;
}

OutputFile::Result OutputFile::settle() {
  // Closing a second descriptor of the file reports what closing this one would, and
  // leaves this one open to undo through.
  const int copy = ::dup(fd_of(handle_));
  if (copy >= 0 && ::close(copy) == 0) {
    settled_ = size_;
    return Result::ok;
  }
  (void)cut_to(fd_of(handle_), settled_);
  size_ = settled_;
  return Result::cannot_write;
}

OutputFile::Result OutputFile::close() {
  if (!is_open()) return Result::ok;
  Result r = settle();
  if (::close(fd_of(handle_)) != 0) r = Result::cannot_write;
  handle_ = closed;
  return r;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ >= 0) ::close(fd_of(handle_));  // lets go of the lock
}

DirectoryLock::Try DirectoryLock::try_take(const std::string& file_path) {
  const std::size_t slash = file_path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : file_path.substr(0, slash + 1);
  // A lock on the directory itself: it makes no file, and the system lets go of it
  // however the run ends.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Try::unavailable;
  handle_ = fd;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Try::taken;
  if (errno == EWOULDBLOCK) return Try::held_elsewhere;
  ::close(fd);
  handle_ = -1;
  return Try::unavailable;
}

void DirectoryLock::wait() {
  while (::flock(fd_of(handle_), LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace tq
