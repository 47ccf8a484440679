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

InterruptGuard::InterruptGuard() { start_interrupt_watch(); }

InterruptGuard::~InterruptGuard() { release(); }

void InterruptGuard::protect(const std::function<std::string()>& make) {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  guarded().path = make();
}

bool InterruptGuard::commit(const std::function<bool()>& step) {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  guarded().committed = step();
  return guarded().committed;
}

void InterruptGuard::release() {
  const std::lock_guard<std::mutex> hold(guarded().lock);
  guarded().path.clear();
}

void remove_guarded_dir_and_end(void (*end)(int), int how) {
  guarded().lock.lock();  // never let go while the program ends by it
  if (guarded().committed) {
    guarded().lock.unlock();
    return;
  }
  if (!guarded().path.empty()) (void)remove_work_tree(guarded().path);
  end(how);
}

}  // namespace tq
