#include "platform/inputfile.h"

#include <utility>

namespace tq {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), failed_(other.failed_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(failed_, other.failed_);
  return *this;
}

}  // namespace tq
