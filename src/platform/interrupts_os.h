#pragma once
// The interrupt guard's shared part (interrupts.cpp) and what each platform provides.
#include <mutex>
#include <string>

#include "platform/workdir.h"

namespace tq {

struct GuardedDir {
  std::mutex lock;
  std::string path;  // empty: nothing to remove
};
GuardedDir& guarded_dir();

// Removes the guarded directory, if any, and forgets it.
void remove_guarded_dir();

// The platform's watch for interrupts, started once.
void start_interrupt_watch();

}  // namespace tq
