#include "platform/files.h"
#include "platform/files_os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tq {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

// The process's limit of open files, or the system's, is reached.
bool out_of_descriptors() { return errno == EMFILE || errno == ENFILE; }

}  // namespace

namespace os {

bool read_at(std::intptr_t handle, std::uint64_t offset, char* into, std::size_t want) {
  return ::pread(fd_of(handle), into, want, static_cast<off_t>(offset)) == static_cast<ssize_t>(want);
}

std::optional<std::size_t> read_some_at(std::intptr_t handle, std::uint64_t offset, std::span<char> into) {
  for (;;) {
    const ssize_t n = ::pread(fd_of(handle), into.data(), into.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

bool cut_to(std::intptr_t handle, std::uint64_t size) {
  const int fd = fd_of(handle);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (static_cast<std::uint64_t>(st.st_size) <= size) return true;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// The descriptor is opened with O_APPEND: every write goes to the end.
bool append_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_of(handle), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace os

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

PathKind path_kind(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::missing : PathKind::other;
  if (S_ISLNK(st.st_mode)) return PathKind::link;
  return S_ISREG(st.st_mode) ? PathKind::ordinary : PathKind::other;
}

bool may_write(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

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
  if (fd < 0) return out_of_descriptors() ? Result::too_many_files : Result::cannot_open;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::cannot_open;
  }
  handle_ = fd;
  size_ = settled_ = static_cast<std::uint64_t>(st.st_size);
  return Result::ok;
}

OutputFile::Result OutputFile::settle() {
  // Closing a second descriptor of the file reports what closing this one would, and
  // leaves this one open to undo through. Without a descriptor for that second one
  // nothing is known against the writes, which went through: they stay.
  const int copy = ::dup(fd_of(handle_));
  if (copy < 0 && out_of_descriptors()) return Result::too_many_files;
  if (copy >= 0 && ::close(copy) == 0) {
    settled_ = size_;
    return Result::ok;
  }
  (void)os::cut_to(handle_, settled_);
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
  if (fd < 0) return out_of_descriptors() ? Try::too_many_files : Try::unavailable;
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
