#include <sched.h>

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

unsigned processor_count() {
  // Those the process is bound to (taskset, a container's share), not all the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

std::vector<std::string> command_args(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

}  // namespace tq
