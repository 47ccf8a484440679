#pragma once
// The completion tone: 51 steps of 10 ms rising from 500 Hz to 1000 Hz by 10 Hz.
#include <array>

namespace tq {

struct ToneStep {
  unsigned hz;
  unsigned divisor;  // the speaker timer's divisor: 1,193,181 / hz
};

constexpr int tone_step_count = 51;
constexpr unsigned tone_step_ms = 10;

std::array<ToneStep, tone_step_count> tone_steps();

// Plays the tone where there is a speaker; elsewhere returns at once.
void play_tone();

}  // namespace tq
