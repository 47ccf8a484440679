#pragma once
// The one error type: a failure ends the run with its console message and exit status.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tq {

// talquill's statuses; tqmerge, tqprint and tqbook end every failure with 1.
constexpr int status_cannot_open = 1;  // also: cannot write, omit file does not fit
constexpr int status_too_big = 2;      // one letter has more entries than the sort area holds

struct Failure : std::exception {
  Failure(std::string msg, int st) : message(std::move(msg)), status(st) {}
  // For handlers of any exception; main prints message, which an omit entry can give a
  // NUL byte that what() would end at.
  const char* what() const noexcept override { return message.c_str(); }
  // talquill prints it exactly as it stands. For tqmerge, tqprint and tqbook it is the
  // sentence alone ("cannot open a.tql: No such file or directory"): their main puts
  // the program's name before it and ends the line.
  std::string message;
  int status;
};

// Inside a catch: what was caught, of whatever type, as a failure of tqmerge, tqprint or
// tqbook (status 1 unless it is a Failure already).
Failure current_failure();

// The system gives the run no more open files (its limit, ulimit -n, or the system's):
// the cause named, not the file that met it, and nothing undone that went through.
inline Failure too_many_open_files(std::string_view lead) {
  return Failure(std::string(lead) + "CANNOT COMPLETE. TOO MANY OPEN FILES", status_cannot_open);
}

}  // namespace tq
