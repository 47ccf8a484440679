// tqbook: indexes a whole book of any length on all processors, into a fresh index file.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/book_command.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Asked before the closed streams get the null device: the index for standard output
  // must not vanish there. Once given it, no file of the run can take a stream's place.
  const bool output_open = tq::stream_open(tq::Stream::output);
  tq::open_missing_standard_streams();
  tq::process_init();
  tq::return_large_blocks();
  tq::console_init();
  try {
    const std::vector<std::string> args = tq::command_args(argc, argv);
    return tq::book_command(args, output_open);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  } catch (const std::bad_alloc&) {
    tq::say_error("tqbook: out of memory\n");
  } catch (const std::exception& e) {
    tq::say_error(std::string("tqbook: unexpected error: ") + e.what() + "\n");
  }
  return 1;
}
