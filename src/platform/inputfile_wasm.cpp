/*
 * Reads files held in memory: open finds one by its path and keeps a handle to it, which read_at,
 * size and id look up again at each call.
 */
#include <algorithm>
#include <cstring>

#include "platform/files_os.h"
#include "platform/inputfile.h"
#include "platform/memory_wasm.h"

namespace tq {

InputFile::~InputFile() {
  if (fd_ >= 0) memory::close(fd_);
}

bool InputFile::open(const std::string& path) {
  if (fd_ >= 0) memory::close(fd_);
  // Cleared before the lookup, so that a missing path does not leave the closed handle to be
  // closed again.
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
  return os::read_some_at(fd_, offset, into);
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
