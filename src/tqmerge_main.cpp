// tqmerge: merges index files made by talquill into one index on standard output.
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/merge_command.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tq::process_init();
  tq::console_init();
  const std::vector<std::string> args = tq::command_args(argc, argv);
  try {
    return tq::merge_command(args);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  }
}
