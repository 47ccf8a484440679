#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace tq {

// A console, not the null device or a file: only then are messages written at once.
void console_init() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  } else {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  }
}

}  // namespace tq
