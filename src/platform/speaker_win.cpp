#include <windows.h>

#include <initializer_list>

#include "platform/speaker.h"

namespace tq {

namespace {

// Beep plays a tone for a time and returns when it is done, so a tone is only noted
// here and sounded by the delay that follows it. Only a run watched on a console
// sounds, as on Linux: with its output in files or pipes there is no sound and no wait.
bool probe() {
  DWORD mode = 0;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE, STD_INPUT_HANDLE}) {
    if (GetConsoleMode(GetStdHandle(which), &mode)) return true;
  }
  return false;
}

unsigned sounding_hz = 0;

}  // namespace

bool speaker_ready() {
  static const bool ready = probe();
  return ready;
}

void sound(unsigned hz, unsigned) { sounding_hz = hz; }

void nosound() { sounding_hz = 0; }

void delay(unsigned milliseconds) {
  if (!speaker_ready()) return;
  if (sounding_hz >= 37 && sounding_hz <= 32767) {
    Beep(sounding_hz, milliseconds);
  } else {
    Sleep(milliseconds);
  }
}

}  // namespace tq
