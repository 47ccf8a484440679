#include <windows.h>

#include <algorithm>

#include "platform/files_os.h"
#include "platform/sourcefile.h"
#include "platform/syserror.h"
#include "platform/winpath.h"

namespace tq {

namespace {
HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

SourceFile::~SourceFile() { close(); }

void SourceFile::close() {
  if (fd_ != -1) CloseHandle(handle_of(fd_));
  fd_ = -1;
}

// Others may read, write and delete the file meanwhile, as on POSIX. Without
// FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened, which is the refusal wanted.
bool SourceFile::open(const std::string& path) {
  const HANDLE h = CreateFileW(system_path(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason_ = open_error_text(path);
    return false;
  }
  fd_ = reinterpret_cast<std::intptr_t>(h);
  LARGE_INTEGER size{};
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size)) size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

std::size_t SourceFile::read(std::span<char> into) {
  if (fd_ == -1 || failed_) return 0;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  if (ReadFile(handle_of(fd_), into.data(), want, &got, nullptr)) return got;
  // A pipe whose writer has closed it ends so.
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  reason_ = last_error_text();
  failed_ = true;
  return 0;
}

std::optional<std::size_t> SourceFile::read_at(std::uint64_t offset, std::span<char> into) const {
  if (fd_ == -1) return 0;
  return os::read_some_at(fd_, offset, into);
}

std::optional<FileId> SourceFile::id() const {
  return fd_ != -1 ? handle_file_id(handle_of(fd_)) : std::nullopt;
}

}  // namespace tq
