#include "platform/interrupts.h"

#include "platform/interrupts_os.h"

namespace tq {

namespace {

// Never destroyed: the thread that waits for an interrupt may still use it while the
// program ends.
GuardedDir& guarded() {
  static GuardedDir* const dir = new GuardedDir;
  return *dir;
}

}  // namespace

GuardedDir& guarded_dir() { return guarded(); }

InterruptGuard::InterruptGuard() { start_interrupt_watch(); }

void InterruptGuard::protect(const std::string& dir) {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  guarded().path = dir;
}

void InterruptGuard::release() {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  guarded().path.clear();
}

void remove_guarded_dir() {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  if (!guarded().path.empty()) (void)remove_work_tree(guarded().path);
  guarded().path.clear();
}

}  // namespace tq
