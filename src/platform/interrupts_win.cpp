#include <windows.h>

#include "platform/interrupts_os.h"

namespace tq {

namespace {

// Runs in a thread of its own that the system makes for the event; the default handler
// after it ends the program.
BOOL WINAPI on_console_event(DWORD) {
  remove_guarded_dir();
  return FALSE;
}

}  // namespace

void start_interrupt_watch() {
  static const bool started = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  (void)started;
}

}  // namespace tq
