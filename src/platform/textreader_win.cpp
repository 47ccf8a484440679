#include <windows.h>

#include <algorithm>

#include "platform/syserror.h"
#include "platform/textreader.h"
#include "platform/winpath.h"

namespace tq {

namespace {
HANDLE handle_of(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

// Why a bucket file could not be opened. Without FILE_FLAG_BACKUP_SEMANTICS a directory
// cannot be opened at all: one under the name is no bucket file.
TextReader::Opened bucket_not_opened(const std::wstring& name, DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TextReader::Opened::missing;
  if (error == ERROR_TOO_MANY_OPEN_FILES) return TextReader::Opened::too_many_files;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return directory ? TextReader::Opened::missing : TextReader::Opened::refused;
}
}  // namespace

// A text the user named is opened as it is; a bucket file is a name in a shared
// directory, so a link, junction, device or pipe planted under it is refused, and a
// directory there is no bucket file. Either is read in binary: the reader sees to carriage
// returns and stops at Ctrl-Z itself. Others may read, write and delete it meanwhile, as
// on POSIX.
TextReader::Opened TextReader::open(const std::string& path, Mode mode, std::size_t line_chars) {
  close();
  const std::wstring name = system_path(path);
  const bool bucket = mode == Mode::bucket;
  const DWORD access = GENERIC_READ | (bucket ? GENERIC_WRITE : 0);
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (bucket ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason_ = open_error_text(path);
    return bucket ? bucket_not_opened(name, error) : Opened::refused;
  }
  fd_ = reinterpret_cast<std::intptr_t>(h);
  if (bucket) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ordinary = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                          !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!ordinary) {
      reason_ = not_ordinary_text;
      close();
      return Opened::refused;
    }
  }
  start_reading(mode == Mode::bucket);
  if (bucket && line_chars > 0) {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size)) {
      leave_out_unfinished_line(static_cast<std::uint64_t>(size.QuadPart), line_chars);
    } else {
      reason_ = last_error_text();
      failed_ = ended_ = true;
    }
  }
  return Opened::ok;
}

// A read at an offset moves the file pointer of a handle opened for plain reads: it is
// put back to the start, where read_file begins.
bool TextReader::read_tail(std::uint64_t size, char* into, std::size_t want) {
  const HANDLE h = handle_of(fd_);
  OVERLAPPED where{};
  const std::uint64_t offset = size - want;
  where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const bool read = ReadFile(h, into, static_cast<DWORD>(want), &got, &where) && got == want;
  LARGE_INTEGER start{};
  return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && read;
}

void TextReader::close() {
  if (fd_ != -1) CloseHandle(handle_of(fd_));
  fd_ = -1;
  held_ = nullptr;
}

std::size_t TextReader::read_file(char* into, std::size_t room) {
  if (fd_ == -1) return 0;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
  if (ReadFile(handle_of(fd_), into, want, &got, nullptr)) return got;
  // A pipe whose writer has gone is at its end, not in error.
  if (GetLastError() != ERROR_BROKEN_PIPE) {
    reason_ = last_error_text();
    failed_ = true;
  }
  return 0;
}

std::optional<FileId> TextReader::file_id() const {
  return fd_ == -1 ? std::nullopt : handle_file_id(handle_of(fd_));
}

}  // namespace tq
