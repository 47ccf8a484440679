// tqbook: indexes a whole book of any length on all processors, into a fresh index file.
#include <string>
#include <vector>

#include "driver/book_command.h"
#include "driver/guarded_main.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Asked before the closed streams get the null device: the index for standard output
  // must not vanish there. Once given it, no file of the run can take a stream's place.
  const bool output_open = tq::stream_open(tq::Stream::output);
  tq::open_missing_standard_streams();
  tq::return_large_blocks();
  tq::grow_heaps_in_large_steps();
  return tq::guarded_main("tqbook", argc, argv, [output_open](const std::vector<std::string>& args) {
    return tq::book_command(args, output_open);
  });
}
