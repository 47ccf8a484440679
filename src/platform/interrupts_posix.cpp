#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/interrupts_os.h"

namespace tq {

namespace {

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Ends by the signal itself: its default action, let through in this thread alone.
void end_by_signal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// Nothing runs in a signal handler, where almost nothing is safe: the interrupts are
// blocked in every thread, and this one takes them as ordinary events.
// Once the run's result stands, later interrupts are taken and let pass.
void wait_for_interrupt() {
  const sigset_t set = interrupts();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) == 0) remove_guarded_dir_and_end(end_by_signal, sig);
  }
}

}  // namespace

void start_interrupt_watch() {
  static bool started = false;
  if (started) return;
  const sigset_t set = interrupts();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(wait_for_interrupt).detach();
  } catch (...) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // the interrupts end the program as before
    throw;
  }
  started = true;
}

}  // namespace tq
