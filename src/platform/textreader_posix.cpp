#include "platform/textreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tq {

bool TextReader::open(const std::string& path, Mode mode) {
  close();
  const int flags = (mode == Mode::update ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  const int fd = ::open(path.c_str(), flags);
  fd_ = fd;
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close();
    return false;
  }
  // Opened without blocking so that a pipe with no writer cannot hang the run;
  // reads block as usual. The flag means nothing to an ordinary file.
  if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  pos_ = end_ = 0;
  ended_ = failed_ = false;
  return true;
}

void TextReader::close() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
  fd_ = -1;
}

std::size_t TextReader::read_file(char* into, std::size_t room) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(fd_), into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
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
