#include "platform/textreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/syserror.h"

namespace tq {

TextReader::Opened TextReader::open(const std::string& path, Mode mode, std::size_t line_chars) {
  close();
  // A bucket file is a name in a shared directory: a link or a pipe planted under it
  // must neither be read through nor hold the run. A text the user named is opened as
  // it is, so a pipe waits for its writer, as cat would.
  const int flags = mode == Mode::bucket ? O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW : O_RDONLY | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    reason_ = open_error_text(path);
    // No such file, or a directory under the name (which no bucket file is).
    const bool none = error == ENOENT || error == ENOTDIR || error == EISDIR;
    if (error == EMFILE || error == ENFILE) return Opened::too_many_files;
    return mode == Mode::bucket && none ? Opened::missing : Opened::refused;
  }
  fd_ = fd;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  const bool usable = known && (mode == Mode::bucket ? S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode));
  if (!usable) {
    reason_ = !known ? last_error_text() : S_ISDIR(st.st_mode) ? "Is a directory" : not_ordinary_text;
    close();
    return Opened::refused;
  }
  start_reading(mode == Mode::bucket);
  if (mode == Mode::bucket && line_chars > 0) {
    leave_out_unfinished_line(static_cast<std::uint64_t>(st.st_size), line_chars);
  }
  return Opened::ok;
}

bool TextReader::read_tail(std::uint64_t size, char* into, std::size_t want) {
  return ::pread(static_cast<int>(fd_), into, want, static_cast<off_t>(size - want)) == static_cast<ssize_t>(want);
}

void TextReader::close() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  fd_ = -1;
  held_ = nullptr;
}

std::size_t TextReader::read_file(char* into, std::size_t room) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fd_), into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    reason_ = last_error_text();
    failed_ = true;
    return 0;
  }
}

std::optional<FileId> TextReader::file_id() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(static_cast<int>(fd_), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace tq
