// The browser's page: one thread, no signals, and memory that the page gives back whole.
#include "platform/process.h"

namespace tq {

void process_init() {}
void return_large_blocks() {}
void grow_heaps_in_large_steps() {}
unsigned processor_count() { return 1; }
bool threads_available() { return false; }

std::vector<std::string> command_args(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

}  // namespace tq
