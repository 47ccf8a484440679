/*
 * Reads a file of the in-memory store through a handle; the store, not this object, keeps the
 * position. Each read also reports its progress to the page's callback, if one is set.
 */
#include "platform/files_os.h"
#include "platform/memory_wasm.h"
#include "platform/sourcefile.h"

namespace tq {

SourceFile::~SourceFile() { close(); }

void SourceFile::close() {
  if (fd_ >= 0) memory::close(fd_);
  fd_ = -1;
}

bool SourceFile::open(const std::string& path) {
  auto f = memory::find(path);
  if (!f) {
    reason_ = memory::missing_reason(path);
    return false;
  }
  // The size is taken first, as the move below leaves f null.
  size_ = f->bytes.size();
  fd_ = memory::open(std::move(f));
  return true;
}

std::size_t SourceFile::read(std::span<char> into) {
  if (fd_ < 0 || failed_) return 0;
  const std::size_t n = memory::read_on(fd_, into.data(), into.size());
  if (const memory::Open* o = memory::opened(fd_)) memory::tell_read(o->at, o->file->bytes.size());
  return n;
}

std::optional<std::size_t> SourceFile::read_at(std::uint64_t offset, std::span<char> into) const {
  return os::read_some_at(fd_, offset, into);
}

std::optional<FileId> SourceFile::id() const {
  // A closed source holds -1, which finds nothing, as the store numbers its handles from 3.
  const memory::Open* o = memory::opened(fd_);
  if (!o) return std::nullopt;
  return memory::id_of(*o->file);
}

}  // namespace tq
