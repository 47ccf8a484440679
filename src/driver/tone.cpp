/*
 * Computes a rising scale of tones and plays it step by step on the speaker, silencing it after
 * the last.
 */
#include "driver/tone.h"

#include "platform/speaker.h"

namespace tq {

namespace {
constexpr unsigned timer_hz = 1193181;
}

std::array<ToneStep, tone_step_count> tone_steps() {
  std::array<ToneStep, tone_step_count> steps{};
  // n counts tens of hertz: 50 fills steps[0] with 500 Hz, 100 fills steps[50] with 1000 Hz.
  for (unsigned n = 50; n <= 100; ++n) {
    const unsigned hz = n * 10;
    steps[n - 50] = {hz, timer_hz / hz};
  }
  return steps;
}

void play_tone() {
  if (!speaker_ready()) return;
  for (const ToneStep& step : tone_steps()) {
    sound(step.hz, step.divisor);
    delay(tone_step_ms);
  }
  nosound();
}

}  // namespace tq
