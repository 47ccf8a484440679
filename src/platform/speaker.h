#pragma once
// The PC speaker, where the console has one. Without one every call does nothing.
namespace tq {

// True when a tone can be played; probes the console once.
bool speaker_ready();
// Starts a tone of hz, or changes the sounding one to it. divisor is the same tone as the
// PC speaker's timer divisor, 1,193,181 / hz, which the Linux console takes; Windows
// takes hz.
void sound(unsigned hz, unsigned divisor);
void nosound();
void delay(unsigned milliseconds);

}  // namespace tq
