// talquill: builds a back-of-the-book index of a plain text file.
#include <csignal>
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  tq::console_init();
  // A file-size limit must show as a failed write, which the run reports, not end it.
  std::signal(SIGXFSZ, SIG_IGN);
  // A console that has gone away (a closed pipe) must not stop the index half made.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  try {
    return tq::run(args);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  }
}
