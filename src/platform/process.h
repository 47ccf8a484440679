#pragma once
// What the process needs from its system before the run starts.
#include <string>
#include <vector>

namespace tq {

// A failed write must come back as a failed write that the run reports, never end the
// process: not at a file size limit, not at a console that has gone away.
void process_init();

// For a program of many threads: a block of memory larger than any the run takes over
// and over goes back to the system at once when a thread frees it, rather than staying
// in that thread's heap for a later block that may not fit it, so that the memory in use
// is what the fixed tables need, however long the program runs.
void return_large_blocks();

// For a program whose threads each fill tables of their own at once: each thread's heap
// grows by a large step at a time, since each growth holds up every other thread's first
// touch of its memory. The step is address space: memory is taken as it is touched.
void grow_heaps_in_large_steps();

// The processors this process may run on; at least 1.
unsigned processor_count();

// False where the program has one thread alone (a browser's page): what other threads
// would do is done in turn by the one.
bool threads_available();

// The words of the command line after the command's own name, as bytes.
std::vector<std::string> command_args(int argc, char** argv);

}  // namespace tq
