#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "platform/speaker.h"

namespace tq {

namespace {

// The console's tone ioctl takes the timer divisor itself; 0 silences it. Only the
// terminal the run is watched on is asked, so that a run over a remote session or with
// its output in a file never sounds a speaker somewhere else.
int probe() {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    if (::isatty(fd) && ::ioctl(fd, KIOCSOUND, 0) == 0) return fd;
  }
  return -1;
}

int speaker_fd() {
  static const int fd = probe();
  return fd;
}

}  // namespace

bool speaker_ready() { return speaker_fd() >= 0; }

void sound(unsigned, unsigned divisor) {
  if (speaker_ready()) ::ioctl(speaker_fd(), KIOCSOUND, static_cast<unsigned long>(divisor));
}

void nosound() {
  if (speaker_ready()) ::ioctl(speaker_fd(), KIOCSOUND, 0UL);
}

void delay(unsigned milliseconds) {
  if (speaker_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tq
