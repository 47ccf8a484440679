// talquill: builds a back-of-the-book index of a plain text file.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/failure.h"
#include "driver/run.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tq::open_missing_standard_streams();
  tq::process_init();
  tq::console_init();
  try {
    const std::vector<std::string> args = tq::command_args(argc, argv);
    return tq::run(args);
  } catch (const tq::Failure& f) {
    tq::say_error(f.message);
    return f.status;
  } catch (const std::bad_alloc&) {
    tq::say_error("\nCANNOT COMPLETE. OUT OF MEMORY");
  } catch (const std::exception& e) {
    tq::say_error(std::string("\nCANNOT COMPLETE. UNEXPECTED ERROR: ") + e.what());
  } catch (...) {
    tq::say_error("\nCANNOT COMPLETE. UNEXPECTED ERROR");
  }
  // Whatever was thrown, the files are as any failure leaves them: rerun as after one.
  return tq::status_cannot_open;
}
