/*
 * Hands over the descriptor and leaves -1 behind, so it is closed once.
 */
#include "platform/inputfile.h"

#include <utility>

namespace tq {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reason_(std::move(other.reason_)) {}

}  // namespace tq
