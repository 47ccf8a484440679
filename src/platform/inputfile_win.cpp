#include <windows.h>

#include <algorithm>

#include "platform/inputfile.h"
#include "platform/winpath.h"

namespace tq {

namespace {
HANDLE handle_of(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }
}  // namespace

InputFile::~InputFile() {
  if (fd_ != -1) CloseHandle(handle_of(fd_));
}

// Only an ordinary disk file: a pipe or a device cannot be read twice.
bool InputFile::open(const std::string& path) {
  if (fd_ != -1) CloseHandle(handle_of(fd_));
  fd_ = -1;
  failed_ = false;
  const HANDLE h = CreateFileW(system_path(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return false;
  }
  fd_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

std::size_t InputFile::read_at(std::uint64_t offset, std::span<char> into) {
  if (fd_ == -1) return 0;
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  if (ReadFile(handle_of(fd_), into.data(), want, &got, &where)) return got;
  if (GetLastError() != ERROR_HANDLE_EOF) failed_ = true;
  return 0;
}

std::optional<FileId> InputFile::id() const { return fd_ != -1 ? handle_file_id(handle_of(fd_)) : std::nullopt; }

}  // namespace tq
