#include <algorithm>
#include <cstring>

#include "platform/inputfile.h"
#include "platform/memory_wasm.h"

namespace tq {

InputFile::~InputFile() {
  if (fd_ >= 0) memory::close(fd_);
}

bool InputFile::open(const std::string& path) {
  if (fd_ >= 0) memory::close(fd_);
  fd_ = -1;
  auto f = memory::find(path);
  if (!f) {
    reason_ = memory::missing_reason(path);
    return false;
  }
  fd_ = memory::open(std::move(f));
  return true;
}

std::optional<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<char> into) const {
  const memory::Open* o = memory::opened(fd_);
  if (!o) return 0;
  const std::string& bytes = o->file->bytes;
  if (offset >= bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(into.data(), bytes.data() + offset, n);
  return n;
}

std::optional<std::uint64_t> InputFile::size() const {
  const memory::Open* o = memory::opened(fd_);
  if (!o) return std::nullopt;
  return o->file->bytes.size();
}

std::optional<FileId> InputFile::id() const {
  const memory::Open* o = memory::opened(fd_);
  if (!o) return std::nullopt;
  return memory::id_of(*o->file);
}

}  // namespace tq
