#include <windows.h>

#include <algorithm>

#include "platform/textreader.h"
#include "platform/winpath.h"

namespace tq {

namespace {
HANDLE handle_of(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }
}  // namespace

// The file is read in binary: the reader drops carriage returns and stops at Ctrl-Z
// itself. Others may read, write and delete it meanwhile, as on POSIX.
bool TextReader::open(const std::string& path, Mode mode) {
  close();
  const DWORD access = GENERIC_READ | (mode == Mode::update ? GENERIC_WRITE : 0);
  const HANDLE h = CreateFileW(system_path(path).c_str(), access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened at all.
  if (h == INVALID_HANDLE_VALUE) return false;
  fd_ = reinterpret_cast<std::intptr_t>(h);
  pos_ = end_ = 0;
  ended_ = failed_ = false;
  return true;
}

void TextReader::close() {
  if (fd_ != -1) CloseHandle(handle_of(fd_));
  fd_ = -1;
}

std::size_t TextReader::read_file(char* into, std::size_t room) {
  if (fd_ == -1) return 0;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
  if (ReadFile(handle_of(fd_), into, want, &got, nullptr)) return got;
  // A pipe whose writer has gone is at its end, not in error.
  if (GetLastError() != ERROR_BROKEN_PIPE) failed_ = true;
  return 0;
}

std::optional<FileId> TextReader::file_id() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (fd_ == -1 || !GetFileInformationByHandle(handle_of(fd_), &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace tq
