#include "driver/job_output.h"

#include "platform/console.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

Failure failure(std::string_view program, std::string_view what) {
  return Failure(std::string(program) + ": " + std::string(what) + "\n", status_failed);
}

}  // namespace

int print_job(std::string_view program, std::string_view text) {
  if (!stream_open(Stream::output)) throw failure(program, "standard output is closed");
  say(text);
  if (!console_written()) throw failure(program, "cannot write standard output");
  return 0;
}

OutputJob::OutputJob(std::string_view program) : program_(program), start_(stream_file_size(Stream::output)) {}

void OutputJob::write(std::string_view text) {
  wrote_ = true;
  say(text);
}

Failure OutputJob::taken_back(const Failure& f) {
  console_flush();  // what the buffer holds goes out first, so that the cut takes it too
  if ((start_ && cut_stream_file(Stream::output, *start_)) || !wrote_) return f;
  return Failure(f.message + program_ + ": the index on standard output is incomplete: do not use it\n", f.status);
}

void OutputJob::finish() {
  if (console_written()) return;
  if (start_) (void)cut_stream_file(Stream::output, *start_);
  throw failure(program_, "cannot write standard output");
}

}  // namespace tq
