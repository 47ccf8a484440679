/*
 * Merges index files onto standard output, or prints a text about the command. read_merge_args
 * turns the arguments into one action; merge_command settles the small ones at once, and for a
 * merge opens all inputs, checks each against the output, finds their runs and then writes. The
 * order matters: no index line goes out before every input has passed these steps.
 */
#include "driver/merge_command.h"

#include <span>

#include "common/failure.h"
#include "driver/job_output.h"
#include "driver/merge_messages.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "indexfile/merge.h"
#include "platform/console.h"

namespace tq {

namespace {

constexpr std::string_view program = "tqmerge";

enum class Opt { help, version };

constexpr Option<Opt> options[] = {
    {"help", Opt::help},
    {"version", Opt::version},
};

void write_index(std::span<MergeInput> inputs) {
  OutputJob job(program);
  try {
    merge_runs(inputs, [&job](std::string_view line) { job.write(line); });
  } catch (const Failure& f) {
    // Lines may be out already when the merge fails, so the failure goes through the job, which
    // cuts them off or adds a warning.
    throw job.taken_back(f);
  }
  job.finish();
}

}  // namespace

MergeArgs read_merge_args(const std::vector<std::string>& args) {
  const CommandLine<Opt> line = read_command_line(args, options);
  MergeArgs got;
  got.files = line.operands;
  // Options are looked at before the wrong argument, as they can only have come before it: "--help
  // --bogus" gives help, while "--bogus --help" is an error, since reading stopped at --bogus.
  if (!line.options.empty()) {
    got.action = line.options.front().id == Opt::help ? MergeArgs::Action::help : MergeArgs::Action::version;
  } else if (!line.wrong.empty()) {
    got.action = MergeArgs::Action::bad_option;
    got.bad_option = line.wrong;
  } else {
    got.action = got.files.empty() ? MergeArgs::Action::usage : MergeArgs::Action::merge;
  }
  return got;
}

int merge_command(const std::vector<std::string>& args) {
  const MergeArgs got = read_merge_args(args);
  switch (got.action) {
    case MergeArgs::Action::usage: return print_job(merge_usage_text);
    case MergeArgs::Action::help: return print_job(merge_help_text);
    case MergeArgs::Action::version: return print_job(version_text(program));
    case MergeArgs::Action::bad_option: throw Failure(usage_error(program, got.bad_option), 1);
    case MergeArgs::Action::merge: break;
  }
  // Known before any input is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) throw Failure("standard output is closed", 1);
  console_binary();
  std::vector<MergeInput> inputs = open_inputs(got.files);
  for (const MergeInput& in : inputs) refuse_output_onto(in.file.id(), "the input", in.name);
  for (MergeInput& in : inputs) find_runs(in);
  write_index(inputs);
  return 0;
}

}  // namespace tq
