/*
 * Stands in where no speaker is driven: no sound, no waiting.
 */
#include "platform/speaker.h"

namespace tq {

bool speaker_ready() { return false; }
void sound(unsigned, unsigned) {}
void nosound() {}
void delay(unsigned) {}

}  // namespace tq
