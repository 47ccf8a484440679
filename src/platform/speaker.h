#pragma once
// The PC speaker, where the console has one. Without one every call does nothing.
namespace tq {

// True when a tone can be played; probes the console once.
bool speaker_ready();
// Starts a tone, or changes the sounding one, with the timer divisor 1,193,181 / Hz.
void sound(unsigned divisor);
void nosound();
void delay(unsigned milliseconds);

}  // namespace tq
