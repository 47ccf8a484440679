/*
 * Reads a disk file through a Windows handle kept in fd_ as an integer, -1 when closed. open
 * shares reading, writing and deletion with other users of the file, and read_at gives ReadFile
 * its offset each time.
 */
#include <windows.h>

#include "platform/files_os.h"
#include "platform/inputfile.h"
#include "platform/syserror.h"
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
  // Both refusals below return without setting it again.
  fd_ = -1;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory already fails to open here, so the type check
  // is left with pipes and devices.
  const HANDLE h = CreateFileW(system_path(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason_ = open_error_text(path);
    return false;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    reason_ = not_ordinary_text;
    return false;
  }
  fd_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

std::optional<std::size_t> InputFile::read_at(std::uint64_t offset, std::span<char> into) const {
  if (fd_ == -1) return 0;
  // One call gives at most 1 GiB, the cap in os::read_some_at: a 3 GiB span comes back short even
  // before the end of the file.
  return os::read_some_at(fd_, offset, into);
}

std::optional<std::uint64_t> InputFile::size() const {
  LARGE_INTEGER size{};
  if (fd_ == -1 || !GetFileSizeEx(handle_of(fd_), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileId> InputFile::id() const { return fd_ != -1 ? handle_file_id(handle_of(fd_)) : std::nullopt; }

}  // namespace tq
