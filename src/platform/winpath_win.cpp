#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/winpath.h"

namespace tq {

unsigned name_code_page() {
  static const unsigned cp = [] {
    const UINT console = GetConsoleCP();
    return console != 0 ? console : GetACP();
  }();
  return cp;
}

std::wstring widen(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int len = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(name_code_page(), 0, bytes.data(), len, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(name_code_page(), 0, bytes.data(), len, wide.data(), n);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  // No best fit: a near look-alike could be a separator or a drive's colon.
  const DWORD flags = name_code_page() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int len = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(name_code_page(), flags, wide.data(), len, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(name_code_page(), flags, wide.data(), len, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring system_path(const std::string& name) {
  const std::wstring wide = widen(name);
  if (wide.empty()) return wide;
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return wide;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);  // n counts the NUL when the room was too small
  }
  const std::wstring path(full.begin(), full.end());
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// By the handle's file information; for a handle opened without the right to read
// attributes (as a standard stream may be), by its file id, which needs no right.
std::optional<FileId> handle_file_id(void* handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info)) {
    return FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  }
  FILE_ID_INFO id{};
  if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return std::nullopt;
  std::uint64_t index = 0;
  std::memcpy(&index, id.FileId.Identifier, sizeof index);  // the low half, NTFS's file index
  const auto serial = static_cast<std::uint32_t>(id.VolumeSerialNumber);
  return FileId{serial, index, serial != 0};
}

}  // namespace tq
