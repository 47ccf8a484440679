#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <csignal>
#include <thread>

#include "platform/process.h"

namespace tq {

void process_init() {
  // A file-size limit must show as a failed write, which the run reports, not end it.
  std::signal(SIGXFSZ, SIG_IGN);
  // A console that has gone away (a closed pipe) must not stop the index half made.
  std::signal(SIGPIPE, SIG_IGN);
}

void return_large_blocks() {
#if defined(__GLIBC__)
  // A fixed threshold, which the C library would otherwise raise to the size of each
  // large block freed. It is above the blocks the run frees and takes again over and
  // over (a block of text, a merge's buffers): each taken from the system anew costs a
  // mapping, and a mapping holds up every other thread's first touch of its memory.
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void grow_heaps_in_large_steps() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 8 * 1024 * 1024);
#endif
}

unsigned processor_count() {
  // Those the process is bound to (taskset, a container's share), not all the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

bool threads_available() { return true; }

std::vector<std::string> command_args(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

}  // namespace tq
