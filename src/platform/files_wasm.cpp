// Output files in memory: no link, pipe or lock can be planted among them, and a write
// always fits (a full memory is a failure of its own).
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/files_os.h"
#include "platform/memory_wasm.h"

namespace tq {

namespace os {

bool read_at(std::intptr_t handle, std::uint64_t offset, char* into, std::size_t want) {
  const memory::Open* o = memory::opened(handle);
  if (!o || offset > o->file->bytes.size() || o->file->bytes.size() - offset < want) return false;
  std::memcpy(into, o->file->bytes.data() + offset, want);
  return true;
}

std::optional<std::size_t> read_some_at(std::intptr_t handle, std::uint64_t offset, std::span<char> into) {
  const memory::Open* o = memory::opened(handle);
  if (!o) return 0;
  const std::string& bytes = o->file->bytes;
  if (offset >= bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(into.data(), bytes.data() + offset, n);
  return n;
}

bool cut_to(std::intptr_t handle, std::uint64_t size) {
  memory::Open* o = memory::opened(handle);
  if (!o) return false;
  if (size < o->file->bytes.size()) o->file->bytes.resize(static_cast<std::size_t>(size));
  return true;
}

bool append_all(std::intptr_t handle, std::string_view bytes) {
  memory::Open* o = memory::opened(handle);
  if (!o) return false;
  o->file->bytes += bytes;
  return true;
}

}  // namespace os

std::optional<FileId> file_id(const std::string& path) {
  const auto f = memory::find(path);
  if (!f) return std::nullopt;
  return memory::id_of(*f);
}

PathKind path_kind(const std::string& path) {
  if (memory::find(path)) return PathKind::ordinary;
  return memory::is_directory(path) ? PathKind::other : PathKind::missing;
}

bool may_write(const std::string&) { return true; }

bool delete_file(const std::string& path) {
  (void)memory::remove(path);
  return true;
}

OutputFile::~OutputFile() {
  if (is_open()) memory::close(handle_);
}

OutputFile::Result OutputFile::open(const std::string& path, bool) {
  if (memory::is_directory(path)) return Result::cannot_open;
  auto f = memory::find(path);
  if (!f) f = memory::create(path);
  handle_ = memory::open(f);
  size_ = settled_ = f->bytes.size();
  return Result::ok;
}

OutputFile::Result OutputFile::settle() {
  settled_ = size_;
  return Result::ok;
}

OutputFile::Result OutputFile::close() {
  if (!is_open()) return Result::ok;
  const Result r = settle();
  memory::close(handle_);
  handle_ = closed;
  return r;
}

// One page runs one program at a time: the lock is always free.
DirectoryLock::~DirectoryLock() = default;
DirectoryLock::Try DirectoryLock::try_take(const std::string&) {
  handle_ = 0;  // held, with nothing to let go of
  return Try::taken;
}
void DirectoryLock::wait() {}

}  // namespace tq
