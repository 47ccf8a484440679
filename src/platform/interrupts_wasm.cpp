// Nothing interrupts a run in the page but closing it, which takes its files with it.
#include "platform/interrupts_os.h"

namespace tq {

void start_interrupt_watch() {}

}  // namespace tq
