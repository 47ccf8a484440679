#include <windows.h>

#include "platform/interrupts_os.h"

namespace tq {

namespace {

// As the system's own handler ends a program on Ctrl+C.
void end_process(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

// Runs in a thread of its own that the system makes for the event; returns, as handled,
// only once the run's result stands.
BOOL WINAPI on_console_event(DWORD) {
  remove_guarded_dir_and_end(end_process, 0);
  return TRUE;
}

}  // namespace

void start_interrupt_watch() {
  static const bool started = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  (void)started;
}

}  // namespace tq
