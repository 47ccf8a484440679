#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/files_os.h"
#include "platform/winpath.h"

namespace tq {

namespace {
bool missing(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE;
}
bool output_given_nul = false;
bool error_given_nul = false;
}  // namespace

// A handle is never reused for another file the way a POSIX descriptor number is, so no
// output file can become a missing stream; but a stream without a handle fails every
// write, which would read as a console that has gone away. It writes to NUL instead.
void open_missing_standard_streams() {
  if (missing(STD_INPUT_HANDLE)) (void)std::freopen("NUL", "rb", stdin);
  output_given_nul = missing(STD_OUTPUT_HANDLE);
  error_given_nul = missing(STD_ERROR_HANDLE);
  if (output_given_nul) (void)std::freopen("NUL", "wb", stdout);
  if (error_given_nul) (void)std::freopen("NUL", "wb", stderr);
}

// A console, not the null device or a file: only then are messages written at once.
void console_init() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  }
}

std::optional<FileId> stream_file_id(Stream stream) {
  return handle_file_id(GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

namespace {
HANDLE stream_handle(Stream stream) {
  return GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}
}  // namespace

std::optional<std::uint64_t> stream_file_size(Stream stream) {
  const HANDLE h = stream_handle(stream);
  LARGE_INTEGER size{};
  if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool cut_stream_file(Stream stream, std::uint64_t size) {
  return os::cut_to(reinterpret_cast<std::intptr_t>(stream_handle(stream)), size);
}

bool stream_is_terminal(Stream stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
}

bool stream_open(Stream stream) {
  const bool output = stream == Stream::output;
  return !(output ? output_given_nul : error_given_nul) && !missing(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Every stream is binary from the start (process_init); said again for the merge, whose
// output is a file's content.
void console_binary() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tq
