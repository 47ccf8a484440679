// tqprint: prints index files made by talquill as the index of a book.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/print_command.h"
#include "platform/console.h"
#include "platform/process.h"

// Standard output is not given the null device when it is closed, as talquill's is: the
// program refuses to run then, rather than lose the index.
int main(int argc, char** argv) {
  tq::process_init();
  tq::console_init();
  try {
    const std::vector<std::string> args = tq::command_args(argc, argv);
    return tq::print_command(args);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  } catch (const std::bad_alloc&) {
    tq::say_error("tqprint: out of memory\n");
  } catch (const std::exception& e) {
    tq::say_error(std::string("tqprint: unexpected error: ") + e.what() + "\n");
  }
  return 1;
}
