#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/files.h"
#include "platform/winpath.h"

namespace tq {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a name is, seen through links as stat sees it: opened for no access, so that
// neither a directory nor a file in use by others is refused.
struct Looked {
  bool found = false;
  bool disk = false;  // on a disk, not a device, console or pipe
  BY_HANDLE_FILE_INFORMATION info{};
};

Looked look(const std::string& path) {
  Looked l;
  const HANDLE h = CreateFileW(system_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return l;
  l.disk = GetFileType(h) == FILE_TYPE_DISK;
  l.found = GetFileInformationByHandle(h, &l.info) != 0;
  CloseHandle(h);
  return l;
}

FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

bool set_length(HANDLE h, std::int64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (!WriteFile(h, bytes.data(), want, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

bool read_at(HANDLE h, std::int64_t at, char* into, DWORD want) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(at) & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(at) >> 32);
  DWORD got = 0;
  return ReadFile(h, into, want, &got, &where) && got == want;
}

// What has to go in front of the new lines for the file to end with a whole line: the
// line end of a whole last line that lacks it. A shorter unfinished last line is cut off.
std::string_view finish_last_line(HANDLE h, std::int64_t& size, std::size_t line_chars) {
  if (size == 0) return {};
  std::array<char, 64> end{};
  const std::size_t want = std::min<std::size_t>(std::min<std::size_t>(end.size(), line_chars + 2),
                                                 static_cast<std::size_t>(size));
  if (!read_at(h, size - static_cast<std::int64_t>(want), end.data(), static_cast<DWORD>(want))) return {};
  const std::string_view tail(end.data(), want);
  if (tail.back() == '\n') return {};
  const std::size_t lf = tail.rfind('\n');
  const bool whole_file = want == static_cast<std::size_t>(size);
  const std::size_t unfinished = lf != std::string_view::npos ? want - lf - 1 : whole_file ? want : line_chars + 2;
  if (unfinished < line_chars) {
    if (set_length(h, size - static_cast<std::int64_t>(unfinished))) size -= static_cast<std::int64_t>(unfinished);
    return {};
  }
  return tail.back() == '\r' ? "\n" : "\r\n";
}

// Opens an output file for appending, or refuses it: the name itself is opened, not
// what a link or junction under it points to, and it must be an ordinary disk file.
HANDLE open_output(const std::string& path, bool also_read) {
  const DWORD access = GENERIC_WRITE | (also_read ? GENERIC_READ : 0);
  const HANDLE h = CreateFileW(system_path(path).c_str(), access, share_all, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ordinary = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  if (!ordinary) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

bool is_ordinary_file(const std::string& path) {
  const Looked l = look(path);
  return l.found && l.disk && !(l.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void remove_file(const std::string& path) { DeleteFileW(system_path(path).c_str()); }

std::optional<FileId> file_id(const std::string& path) {
  const Looked l = look(path);
  if (!l.found) return std::nullopt;
  return id_of(l.info);
}

AppendResult append_whole(const std::string& path, std::string_view bytes, std::size_t line_chars) {
  const HANDLE h = open_output(path, line_chars > 0);
  if (h == INVALID_HANDLE_VALUE) return AppendResult::cannot_open;
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(h, &length)) {
    CloseHandle(h);
    return AppendResult::cannot_open;
  }
  std::int64_t before = length.QuadPart;
  std::vector<char> joined;  // the line end and the new lines, still in one write
  if (line_chars > 0) {
    const std::string_view lead = finish_last_line(h, before, line_chars);
    if (!lead.empty()) {
      joined.resize(lead.size() + bytes.size());
      std::copy(lead.begin(), lead.end(), joined.begin());
      std::copy(bytes.begin(), bytes.end(), joined.begin() + static_cast<std::ptrdiff_t>(lead.size()));
      bytes = std::string_view(joined.data(), joined.size());
    }
  }
  LARGE_INTEGER at{};
  at.QuadPart = before;
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !write_all(h, bytes)) {
    (void)set_length(h, before);
    CloseHandle(h);
    return AppendResult::cannot_write;
  }
  if (!CloseHandle(h)) {
    const HANDLE again = open_output(path, false);
    if (again != INVALID_HANDLE_VALUE) {
      (void)set_length(again, before);
      CloseHandle(again);
    }
    return AppendResult::cannot_write;
  }
  return AppendResult::ok;
}

}  // namespace tq
