#pragma once
// What an interrupt does to a run that has working files: SIGINT, SIGTERM or SIGHUP on
// POSIX, Ctrl+C, Ctrl+Break or a closed console window on Windows. The working directory
// is removed first, then the program ends as the interrupt would have ended it, so the
// shell sees it was interrupted: only while the old result stands untouched.
#include <functional>
#include <string>

namespace tq {

class InterruptGuard {
 public:
  // Made before any other thread of the program: the threads made after it take the
  // interrupts on POSIX only through the guard. Throws std::system_error when the
  // thread that waits for them cannot be made.
  InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  // Releases: on the way out of a failure too, which an interrupt being handled makes
  // wait until it has ended the program.
  ~InterruptGuard();

  // Makes the directory with make, which returns its path ("" when it made none), and
  // from then on an interrupt removes it. An interrupt while it is being made waits.
  void protect(const std::function<std::string()>& make);
  // Runs step, which puts the run's result in place, with interrupts held off; once it
  // returns true the result stands, and an interrupt from then on is let pass: the run
  // ends as it would have, with the status that says so, never with the interrupt's.
  bool commit(const std::function<bool()>& step);
  // And no more: the run has removed it itself.
  void release();
};

}  // namespace tq
