#pragma once
// The tqmerge command: its options, and a merge of the index files it is given.
#include <string>
#include <string_view>
#include <vector>

namespace tq {

struct MergeArgs {
  enum class Action { usage, help, version, bad_option, merge } action = Action::usage;
  std::vector<std::string> files;
  std::string bad_option;  // what is wrong with it, for the message
};

// Options as GNU tools take them (options.h): --help and --version anywhere, the first
// option deciding; no argument at all gives the usage.
MergeArgs read_merge_args(const std::vector<std::string>& args);

// args: the arguments after the command word. Returns the exit status; a failure ends
// it with a tq::Failure.
int merge_command(const std::vector<std::string>& args);

}  // namespace tq
