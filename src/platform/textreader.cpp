#include "platform/textreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tq {

namespace {
constexpr char ctrl_z = 26;
constexpr char cr = 13;

// Removes the carriage returns from buf[0, len) and returns the length left. Text with
// CR LF line ends has one in every line, so the stretches between them are found with
// memchr and moved whole rather than byte by byte.
std::size_t drop_cr(char* buf, std::size_t len) {
  const char* const end = buf + len;
  char* out = static_cast<char*>(std::memchr(buf, cr, len));
  if (!out) return len;
  for (const char* in = out + 1;;) {
    const char* next = static_cast<const char*>(std::memchr(in, cr, static_cast<std::size_t>(end - in)));
    const char* stop = next ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    if (!next) break;
    in = next + 1;
  }
  return static_cast<std::size_t>(out - buf);
}
}  // namespace

bool TextReader::open(const std::string& path, Mode mode) {
  close();
  const int flags = (mode == Mode::update ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    close();
    return false;
  }
  // Opened without blocking so that a pipe with no writer cannot hang the run;
  // reads block as usual. The flag means nothing to an ordinary file.
  if (!S_ISREG(st.st_mode)) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  pos_ = end_ = 0;
  ended_ = failed_ = false;
  return true;
}

void TextReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t TextReader::fetch(char* into, std::size_t room) {
  if (from_memory_) {
    const std::size_t n = std::min(room, mem_.size());
    std::memcpy(into, mem_.data(), n);
    mem_.remove_prefix(n);
    return n;
  }
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    failed_ = true;
    return 0;
  }
}

bool TextReader::refill() {
  pos_ = end_ = 0;
  while (!ended_ && end_ == 0) {
    const std::size_t got = fetch(buf_.data(), buf_.size());
    if (got == 0) {
      ended_ = true;
      break;
    }
    const char* stop = static_cast<const char*>(std::memchr(buf_.data(), ctrl_z, got));
    const std::size_t len = stop ? static_cast<std::size_t>(stop - buf_.data()) : got;
    if (stop) ended_ = true;
    end_ = drop_cr(buf_.data(), len);
  }
  return end_ > 0;
}

// Works on the buffer a stretch at a time; the white space that ends the token is
// consumed with it, as a read of one character at a time would.
std::size_t TextReader::token(std::span<char> out) {
  do {
    while (pos_ < end_ && is_white(buf_[pos_])) ++pos_;
  } while (pos_ == end_ && refill());
  std::size_t len = 0;
  do {
    for (; pos_ < end_; ++pos_, ++len) {
      if (is_white(buf_[pos_])) {
        ++pos_;
        return len;
      }
      if (len < out.size()) out[len] = buf_[pos_];
    }
  } while (refill());
  return len;
}

}  // namespace tq
