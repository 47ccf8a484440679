#pragma once
// The interrupt guard's shared part (interrupts.cpp) and what each platform provides.
#include <mutex>
#include <string>

#include "platform/workdir.h"

namespace tq {

struct GuardedDir {
  std::mutex lock;
  std::string path;        // empty: nothing to remove
  bool committed = false;  // the run's result stands: it ends on its own
};

// Removes the guarded directory, if any, and ends the program with end, holding the
// guard's lock to the last: no other thread can end the program meanwhile, as one that
// meets the directory gone would, with a failure of its own. Once the run's result is
// committed it does nothing and returns: the run is ending with its own status.
void remove_guarded_dir_and_end(void (*end)(int), int how);

// The platform's watch for interrupts, started once.
void start_interrupt_watch();

}  // namespace tq
