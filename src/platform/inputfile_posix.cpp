/*
 * Reads an ordinary file through a POSIX descriptor kept in fd_. open keeps only what fstat
 * reports as a regular file; read_at then passes its offset with each pread, so threads share no
 * file position.
 */
#include "platform/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files_os.h"
#include "platform/syserror.h"

namespace tq {

namespace {
std::optional<FileId> id_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

bool InputFile::open(const std::string& path) {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  // Without blocking: a pipe with no writer must not hang the merge; a pipe is refused
  // below anyway, since it cannot be read twice.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Stored before the check: a failed open puts -1 here in place of the number just closed, which
  // the destructor would otherwise close again.
  fd_ = fd;
  if (fd < 0) {
    reason_ = open_error_text(path);
    return false;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // Worked out before the close, which may overwrite errno.
    reason_ = !known ? last_error_text() : S_ISDIR(st.st_mode) ? "Is a directory" : not_ordinary_text;
    ::close(fd);
    fd_ = -1;
    return false;
  }
  return true;
}

std::optional<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<char> into) const {
  // A file that is not open reads as an empty one, not as a read error.
  if (fd_ < 0) return 0;
  return os::read_some_at(fd_, offset, into);
}

std::optional<std::uint64_t> InputFile::size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(static_cast<int>(fd_), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileId> InputFile::id() const { return fd_ >= 0 ? id_of(static_cast<int>(fd_)) : std::nullopt; }

}  // namespace tq
