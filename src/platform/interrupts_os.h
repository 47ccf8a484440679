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

// Removes the guarded directory, if any, and ends the program with end, holding the
// guard's lock to the last: no other thread can end the program meanwhile, as one that
// meets the directory gone would, with a failure of its own.
void remove_guarded_dir_and_end(void (*end)(int), int how);

// The platform's watch for interrupts, started once.
void start_interrupt_watch();

}  // namespace tq
