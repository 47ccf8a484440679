#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

namespace tq {

void console_init() {
  if (isatty(STDOUT_FILENO)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  }
}

void console_binary() {}  // POSIX streams never translate line ends

}  // namespace tq
