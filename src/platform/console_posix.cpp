#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>

#include "platform/console.h"
#include "platform/files_os.h"

namespace tq {

namespace {
bool started_without[3] = {false, false, false};  // by descriptor
}  // namespace

void open_missing_standard_streams() {
  // The lowest free descriptor is the one an open gets: taken in order, each closed
  // stream receives the null device.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      started_without[fd] = true;
      (void)::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

void console_init() {
  if (isatty(STDOUT_FILENO)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  }
}

std::optional<FileId> stream_file_id(Stream stream) {
  struct stat st {};
  // Only an ordinary file can be an output file: a terminal or a pipe needs no look at
  // the output names.
  if (::fstat(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::uint64_t> stream_file_size(Stream stream) {
  struct stat st {};
  if (::fstat(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool cut_stream_file(Stream stream, std::uint64_t size) {
  return os::cut_to(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO, size);
}

bool stream_open(Stream stream) {
  const int fd = stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
  return !started_without[fd] && ::fcntl(fd, F_GETFD) != -1;
}

bool stream_is_terminal(Stream stream) {
  return isatty(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void console_binary() {}  // POSIX streams never translate line ends

}  // namespace tq
