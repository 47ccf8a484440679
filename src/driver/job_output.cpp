/*
 * Opens a command's index files and guards what it writes to standard output. A text that is the
 * whole job goes out through print_job; an index goes piece by piece through an OutputJob, made
 * before the first write because it notes the output's length then. The job ends in finish, or in
 * taken_back when a failure cuts it short.
 */
#include "driver/job_output.h"

#include "platform/console.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

Failure failure(std::string_view what) { return Failure(std::string(what), status_failed); }

}  // namespace

std::vector<MergeInput> open_inputs(const std::vector<std::string>& files) {
  std::vector<MergeInput> inputs;
  inputs.reserve(files.size());
  for (const std::string& name : files) {
    MergeInput& in = inputs.emplace_back();
    in.name = name;
    if (!in.file.open(name)) throw failure("cannot open " + name + ": " + in.file.reason());
  }
  return inputs;
}

void refuse_output_onto(const std::optional<FileId>& file, std::string_view what, std::string_view name) {
  const auto out = stream_file_id(Stream::output);
  // Both ids must be known and equal for a refusal; an empty one compares unequal to a known id.
  if (!out || out != file) return;
  throw failure("standard output is " + std::string(what) + " " + std::string(name) +
                ": write the index to another file");
}

int print_job(std::string_view text) {
  if (!stream_open(Stream::output)) throw failure("standard output is closed");
  say(text);
  if (!console_written()) throw failure("cannot write standard output");
  return 0;
}

OutputJob::OutputJob(std::string_view program) : program_(program), start_(stream_file_size(Stream::output)) {}

void OutputJob::write(std::string_view text) {
  wrote_ = true;
  say(text);
}

Failure OutputJob::taken_back(const Failure& f) {
  console_flush();  // what the buffer holds goes out first, so that the cut takes it too
  // With nothing written there is nothing to warn of, so f goes back unchanged even when no cut
  // was made.
  if ((start_ && cut_stream_file(Stream::output, *start_)) || !wrote_) return f;
  return Failure(f.message + "\n" + program_ + ": the index on standard output is incomplete: do not use it",
                 f.status);
}

void OutputJob::finish() {
  if (console_written()) return;
  // The result of the cut is dropped, as the job fails either way.
  if (start_) (void)cut_stream_file(Stream::output, *start_);
  throw failure("cannot write standard output");
}

}  // namespace tq
