#include <csignal>

#include "platform/process.h"

namespace tq {

void process_init() {
  // A file-size limit must show as a failed write, which the run reports, not end it.
  std::signal(SIGXFSZ, SIG_IGN);
  // A console that has gone away (a closed pipe) must not stop the index half made.
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> command_args(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

}  // namespace tq
