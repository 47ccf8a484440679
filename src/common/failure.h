#pragma once
// The one error type: a failure ends the run with its console message and exit status.
#include <stdexcept>
#include <string>

namespace tq {

constexpr int status_cannot_open = 1;  // also: cannot write, omit file does not fit
constexpr int status_too_big = 2;      // one letter has more entries than the sort area holds

struct Failure : std::runtime_error {
  Failure(std::string msg, int st) : std::runtime_error(msg), message(std::move(msg)), status(st) {}
  std::string message;  // printed exactly as it stands
  int status;
};

}  // namespace tq
