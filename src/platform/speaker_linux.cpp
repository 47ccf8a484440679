#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "platform/speaker.h"

namespace tq {

namespace {

// The console's tone ioctl takes the timer divisor itself; 0 silences it.
int probe() {
  if (::ioctl(STDOUT_FILENO, KIOCSOUND, 0) == 0) return STDOUT_FILENO;
  for (const char* dev : {"/dev/tty0", "/dev/console"}) {
    const int fd = ::open(dev, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (::ioctl(fd, KIOCSOUND, 0) == 0) return fd;
    ::close(fd);
  }
  return -1;
}

int speaker_fd() {
  static const int fd = probe();
  return fd;
}

}  // namespace

bool speaker_ready() { return speaker_fd() >= 0; }

void sound(unsigned divisor) {
  if (speaker_ready()) ::ioctl(speaker_fd(), KIOCSOUND, static_cast<unsigned long>(divisor));
}

void nosound() {
  if (speaker_ready()) ::ioctl(speaker_fd(), KIOCSOUND, 0UL);
}

void delay(unsigned milliseconds) {
  if (speaker_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tq
