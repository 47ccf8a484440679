#include "driver/merge_command.h"

#include <cstdint>
#include <optional>
#include <span>

#include "common/failure.h"
#include "driver/job_output.h"
#include "driver/merge_messages.h"
#include "indexfile/merge.h"
#include "platform/console.h"
#include "platform/inputfile.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

// "--he" for "--help": any beginning of a long option's name, since the two options
// share no first letter.
bool names_option(std::string_view arg, std::string_view name) {
  return arg.size() > 2 && arg.starts_with("--") && name.starts_with(arg.substr(2));
}

std::string unknown_option_text(const std::string& arg) {
  return arg.starts_with("--") ? "unrecognized option '" + arg + "'" : "invalid option -- '" + arg.substr(1, 1) + "'";
}

void open_inputs(std::vector<MergeInput>& inputs, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    MergeInput& in = inputs.emplace_back();
    in.name = name;
    if (!in.file.open(name)) throw Failure("tqmerge: cannot open " + name + "\n", status_failed);
  }
}

// Output sent to an input would change it, and the merge would read its own lines.
void refuse_output_onto_input(const std::vector<MergeInput>& inputs, const FileId& out) {
  for (const MergeInput& in : inputs) {
    if (in.file.id() == out) {
      throw Failure("tqmerge: standard output is the input " + in.name + ": write the index to another file\n",
                    status_failed);
    }
  }
}

void write_index(std::span<MergeInput> inputs) {
  OutputJob job("tqmerge");
  try {
    merge_runs(inputs, "tqmerge", [&job](std::string_view line) { job.write(line); });
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
}

}  // namespace

MergeArgs read_merge_args(const std::vector<std::string>& args) {
  MergeArgs got;
  bool decided = false;  // the first option decides, as it would end a GNU tool at once
  bool options_end = false;
  for (const std::string& arg : args) {
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      got.files.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (!decided) {
      decided = true;
      if (names_option(arg, "help")) {
        got.action = MergeArgs::Action::help;
      } else if (names_option(arg, "version")) {
        got.action = MergeArgs::Action::version;
      } else {
        got.action = MergeArgs::Action::bad_option;
        got.bad_option = unknown_option_text(arg);
      }
    }
  }
  if (!decided) got.action = got.files.empty() ? MergeArgs::Action::usage : MergeArgs::Action::merge;
  return got;
}

int merge_command(const std::vector<std::string>& args) {
  const MergeArgs got = read_merge_args(args);
  switch (got.action) {
    case MergeArgs::Action::usage: return print_job("tqmerge", merge_usage_text);
    case MergeArgs::Action::help: return print_job("tqmerge", merge_help_text);
    case MergeArgs::Action::version: return print_job("tqmerge", merge_version_text);
    case MergeArgs::Action::bad_option:
      throw Failure("tqmerge: " + got.bad_option + "\nTry 'tqmerge --help' for more information.\n", status_failed);
    case MergeArgs::Action::merge: break;
  }
  // Known before any input is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) throw Failure("tqmerge: standard output is closed\n", status_failed);
  console_binary();
  std::vector<MergeInput> inputs;
  inputs.reserve(got.files.size());
  open_inputs(inputs, got.files);
  // Only an ordinary file can be one of the inputs.
  if (const auto out = stream_file_id(Stream::output)) refuse_output_onto_input(inputs, *out);
  for (MergeInput& in : inputs) find_runs(in, "tqmerge");
  write_index(inputs);
  return 0;
}

}  // namespace tq
