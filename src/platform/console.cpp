/*
 * Text goes out through C stdio with write results ignored; a failed write to stdout shows only in
 * console_written().
 */
#include "platform/console.h"

#include <cstdio>

namespace tq {

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void say_error(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void console_flush() { std::fflush(stdout); }

// The stream's error flag also keeps failures of earlier flushes.
bool console_written() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

void say_to(Stream stream, std::string_view text) {
  std::FILE* f = stream == Stream::output ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

}  // namespace tq
