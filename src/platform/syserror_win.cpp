/*
 * Turns the calling thread's last error code into message text: a switch gives fixed words for the
 * common codes, and FormatMessageA supplies the rest. open_error_text first asks whether the path
 * is a directory and otherwise ends in the same switch. Both read the code before making any other
 * system call, which could overwrite it.
 */
#include <windows.h>

#include <string>

#include "platform/syserror.h"
#include "platform/winpath.h"

namespace tq {

// The common failures in the words the POSIX build gives them, so that a message reads
// the same everywhere; any other in the system's words, without its line end.
std::string last_error_text() {
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "File exists";
    case ERROR_NOT_READY:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return "Input/output error";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "The file is in use by another program";
    default:
      break;
  }
  char text[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  // FormatMessageA returns 0 when it has no text for the code or the text does not fit, which
  // leaves s empty; the bare number is then given.
  return s.empty() ? "system error " + std::to_string(code) : s;
}

std::string open_error_text(const std::string& path) {
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "Is a directory";
  // Looking up the attributes may have replaced the code, so the open's own is put back for
  // last_error_text to read.
  SetLastError(error);
  return last_error_text();
}

}  // namespace tq
