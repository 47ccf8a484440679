/*
 * Reads through a POSIX descriptor, with -1 standing for none, so that closing twice or reading
 * while closed does no harm. open turns directories away itself, because the system lets one be
 * opened for reading, and notes a size for ordinary files only. The first read error is kept, and
 * later calls of read return 0.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files_os.h"
#include "platform/sourcefile.h"
#include "platform/syserror.h"

namespace tq {

SourceFile::~SourceFile() { close(); }

void SourceFile::close() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  fd_ = -1;
}

bool SourceFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason_ = open_error_text(path);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // The reason is taken before the descriptor is given back, since close may change errno.
    reason_ = S_ISDIR(st.st_mode) ? "Is a directory" : last_error_text();
    ::close(fd);
    return false;
  }
  fd_ = fd;
  if (S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::size_t SourceFile::read(std::span<char> into) {
  if (fd_ < 0 || failed_) return 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fd_), into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal that came before any byte was read is no failure; the read is made again.
    if (errno == EINTR) continue;
    reason_ = last_error_text();
    failed_ = true;
    return 0;
  }
}

std::optional<std::size_t> SourceFile::read_at(std::uint64_t offset, std::span<char> into) const {
  if (fd_ < 0) return 0;
  return os::read_some_at(fd_, offset, into);
}

std::optional<FileId> SourceFile::id() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(static_cast<int>(fd_), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace tq
