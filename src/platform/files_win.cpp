#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/files.h"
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

bool write_all(HANDLE h, std::string_view bytes) {
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(h, none, nullptr, FILE_END)) return false;  // appended, as O_APPEND does
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(h, bytes.data(), want, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// Shortens the file to size, never lengthens it: a file cut meanwhile by someone else
// must not gain a run of NUL bytes.
bool cut_to(HANDLE h, std::uint64_t size) {
  const auto now = length_of(h);
  if (!now) return false;
  if (*now <= size) return true;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

bool read_at(HANDLE h, std::uint64_t at, char* into, DWORD want) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  return ReadFile(h, into, want, &got, &where) && got == want;
}

// What has to go in front of the new lines for the file to end with a whole line: the
// line end of a whole last line that lacks it. A shorter unfinished last line is cut off.
// False when the end cannot be read or cut.
bool finish_last_line(HANDLE h, std::uint64_t& size, std::size_t line_chars, std::string_view& lead) {
  lead = {};
  if (size == 0) return true;
  std::array<char, 64> end{};
  const std::size_t want = std::min<std::size_t>(std::min<std::size_t>(end.size(), line_chars + 2),
                                                 static_cast<std::size_t>(size));
  if (!read_at(h, size - want, end.data(), static_cast<DWORD>(want))) return false;
  const std::string_view tail(end.data(), want);
  if (tail.back() == '\n') return true;
  const std::size_t lf = tail.rfind('\n');
  const bool whole_file = want == size;
  const std::size_t unfinished = lf != std::string_view::npos ? want - lf - 1 : whole_file ? want : line_chars + 2;
  if (unfinished < line_chars) {
    if (!cut_to(h, size - unfinished)) return false;
    size -= unfinished;
    return true;
  }
  lead = tail.back() == '\r' ? "\n" : "\r\n";
  return true;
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

std::optional<FileId> file_id(const std::string& path) { return id_through_links(path); }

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
  if (h == INVALID_HANDLE_VALUE) return Result::cannot_open;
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

OutputFile::Result OutputFile::append(std::string_view bytes, std::size_t line_chars) {
  const HANDLE h = handle_of(handle_);
  std::vector<char> joined;  // the line end and the new lines, still in one write
  if (line_chars > 0) {
    std::string_view lead;
    const bool repaired = finish_last_line(h, size_, line_chars, lead);
    settled_ = std::min(settled_, size_);
    if (!repaired) return Result::cannot_write;
    if (!lead.empty()) {
      joined.resize(lead.size() + bytes.size());
      std::copy(lead.begin(), lead.end(), joined.begin());
      std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(lead.size()));
      bytes = std::string_view(joined.data(), joined.size());
    }
  }
  if (!write_all(h, bytes)) {
    (void)cut_to(h, size_);
    return Result::cannot_write;
  }
  size_ += bytes.size();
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
