// talquill: builds a back-of-the-book index of a plain text file.
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/run.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tq::process_init();
  tq::console_init();
  const std::vector<std::string> args = tq::command_args(argc, argv);
  try {
    return tq::run(args);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  }
}
