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

void console_binary() {}  // POSIX streams never translate line ends

bool console_written() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace tq
