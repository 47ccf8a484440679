/*
 * Runs a command once the process and the console are set up, and turns whatever it or the
 * gathering of its arguments throws into one message and an exit status.
 */
#include "driver/guarded_main.h"

#include "common/failure.h"
#include "platform/console.h"
#include "platform/process.h"

namespace tq {

int guarded_main(std::string_view program, int argc, char** argv, const Command& command) {
  process_init();
  console_init();
  try {
    return command(command_args(argc, argv));
  } catch (...) {
    const Failure f = current_failure();
    say_message(program, f.message);
    return f.status;
  }
}

void say_message(std::string_view program, std::string_view sentence) {
  say_error(std::string(program) + ": " + std::string(sentence) + "\n");
}

}  // namespace tq
