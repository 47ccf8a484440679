#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/files_os.h"
#include "platform/winpath.h"

namespace tq {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// The identity of what a name leads to, through links, as stat sees it: opened for no
// access, so that neither a directory nor a file in use by others is refused.
std::optional<FileId> id_through_links(const std::string& path) {
  const HANDLE h = CreateFileW(system_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = handle_file_id(h);
  CloseHandle(h);
  return id;
}

std::optional<std::uint64_t> length_of(HANDLE h) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

// The directory a file path lies in, either separator counting, or a drive's current
// directory ("X:") or the current directory when it has none.
std::string directory_of(const std::string& file_path) {
  const std::size_t sep = file_path.find_last_of("\\/");
  if (sep != std::string::npos) return file_path.substr(0, sep + 1);
  if (file_path.size() >= 2 && file_path[1] == ':') return file_path.substr(0, 2);
  return ".";
}

}  // namespace

namespace os {

bool read_at(std::intptr_t handle, std::uint64_t offset, char* into, std::size_t want) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ReadFile(handle_of(handle), into, static_cast<DWORD>(want), &got, &where) && got == want;
}

// With its offset given, a read of a synchronous handle is one of its own, whatever
// other threads read meanwhile.
std::optional<std::size_t> read_some_at(std::intptr_t handle, std::uint64_t offset, std::span<char> into) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  if (ReadFile(handle_of(handle), into.data(), want, &got, &where)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return std::nullopt;
}

bool cut_to(std::intptr_t handle, std::uint64_t size) {
  const HANDLE h = handle_of(handle);
  const auto now = length_of(h);
  if (!now) return false;
  if (*now <= size) return true;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// At the end, as O_APPEND does on POSIX: the run's lock keeps other writers away.
bool append_all(std::intptr_t handle, std::string_view bytes) {
  const HANDLE h = handle_of(handle);
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(h, none, nullptr, FILE_END)) return false;
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(h, bytes.data(), want, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

}  // namespace os

std::optional<FileId> file_id(const std::string& path) { return id_through_links(path); }

// A device name (NUL, CON) is none of the system's files: only a disk file is ordinary.
PathKind path_kind(const std::string& path) {
  const std::wstring name = system_path(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::missing : PathKind::other;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::other;
  const HANDLE h = CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return PathKind::other;
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk ? PathKind::ordinary : PathKind::other;
}

bool may_write(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool delete_file(const std::string& path) {
  if (DeleteFileW(system_path(path).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

OutputFile::~OutputFile() {
  if (is_open()) CloseHandle(handle_of(handle_));
}

OutputFile::Result OutputFile::open(const std::string& path, bool readable) {
  // The name itself is opened, not what a link or junction under it points to, so the
  // run's lines cannot be sent outside the destination; only an ordinary disk file is
  // kept (not a device such as NUL or CON, a pipe or a directory). Opening a pipe
  // never waits.
  const DWORD access = GENERIC_WRITE | (readable ? GENERIC_READ : 0);
  const HANDLE h = CreateFileW(system_path(path).c_str(), access, share_all, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_TOO_MANY_OPEN_FILES ? Result::too_many_files : Result::cannot_open;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const auto size = length_of(h);
  const bool ordinary = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  if (!ordinary || !size) {
    CloseHandle(h);
    return Result::cannot_open;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  size_ = settled_ = *size;
  return Result::ok;
}

// Windows reports a write it cannot keep at the write itself, and closing a second
// handle reports nothing (only the last close of a file does): there is nothing more
// to ask before the close.
OutputFile::Result OutputFile::settle() {
  settled_ = size_;
  return Result::ok;
}

OutputFile::Result OutputFile::close() {
  if (!is_open()) return Result::ok;
  Result r = settle();
  if (!CloseHandle(handle_of(handle_))) r = Result::cannot_write;
  handle_ = closed;
  return r;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ == -1) return;
  ReleaseMutex(handle_of(handle_));
  CloseHandle(handle_of(handle_));
}

// A directory takes no lock of its own on Windows: the lock is a mutex named after the
// directory's identity, so every name of it (case, drive, links) gives the same mutex,
// and the system lets go of it however the run ends. Global, for the runs of every
// session, where the user may make global names; else of this session.
DirectoryLock::Try DirectoryLock::try_take(const std::string& file_path) {
  const auto dir = id_through_links(directory_of(file_path));
  if (!dir) return Try::unavailable;
  wchar_t name[96];
  std::swprintf(name, 96, L"Global\\talquill-%08llx-%016llx", static_cast<unsigned long long>(dir->volume),
                static_cast<unsigned long long>(dir->index));
  HANDLE m = CreateMutexW(nullptr, FALSE, name);
  if (!m) m = CreateMutexW(nullptr, FALSE, name + 7);  // without "Global\"
  if (!m) return Try::unavailable;
  handle_ = reinterpret_cast<std::intptr_t>(m);
  switch (WaitForSingleObject(m, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its holder ended without letting go
      return Try::taken;
    case WAIT_TIMEOUT:
      return Try::held_elsewhere;
    default:
      CloseHandle(m);
      handle_ = -1;
      return Try::unavailable;
  }
}

void DirectoryLock::wait() { WaitForSingleObject(handle_of(handle_), INFINITE); }

}  // namespace tq
