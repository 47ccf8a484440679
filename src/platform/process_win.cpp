#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <thread>

#include "platform/process.h"
#include "platform/winpath.h"

namespace tq {

void process_init() {
  // The program writes its own CR LF; a text-mode stream would make it CR CR LF.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A drive with no disk in it is a file that cannot be opened, not a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void return_large_blocks() {}  // the system's heap gives large blocks back by itself
void grow_heaps_in_large_steps() {}  // and grows each heap by itself

unsigned processor_count() {
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

// From the command line as the system holds it, in UTF-16, each word then put in the
// code page of the names: the C runtime's own argv would pass a character outside the
// code page through a best fit, which could turn it into a separator.
bool threads_available() { return true; }

std::vector<std::string> command_args(int, char**) {
  int n = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; words && i < n; ++i) args.push_back(narrow(words[i]));
  LocalFree(words);
  return args;
}

}  // namespace tq
