#include "platform/inputfile.h"

#include <utility>

namespace tq {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), failed_(other.failed_) {}

}  // namespace tq
