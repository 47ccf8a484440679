// tqmerge's command line read as GNU tools read theirs.
#include "driver/merge_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq {
namespace {

using Action = MergeArgs::Action;

// Each row is compared in action, files and message, so it also proves that nothing else was set;
// a failing row is named by its arguments.
TEST(MergeArgs, OptionsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> files;
    std::string bad = "";
  };
  // Neither option has a short letter, so "-h" and "-xv" fail at their first letter. "--h" and
  // "--v" each begin one name, while "--verbose" begins none, as "version" parts from it after
  // "ver". Operands before a wrong argument are kept: "a.tql -h" leaves a.tql in files.
  const Case cases[] = {
      {{}, Action::usage, {}},
      {{"a.tql"}, Action::merge, {"a.tql"}},
      {{"a.tql", "b.tql", "a.tql"}, Action::merge, {"a.tql", "b.tql", "a.tql"}},
      {{"--help"}, Action::help, {}},
      {{"--he"}, Action::help, {}},
      {{"--h"}, Action::help, {}},
      {{"a.tql", "--help"}, Action::help, {"a.tql"}},
      {{"--version"}, Action::version, {}},
      {{"--v"}, Action::version, {}},
      {{"--version", "--help"}, Action::version, {}},  // the first option decides
      {{"--help", "--bogus"}, Action::help, {}},
      {{"--", "--help"}, Action::merge, {"--help"}},
      {{"--", "-x.tql", "--"}, Action::merge, {"-x.tql", "--"}},
      {{"-"}, Action::merge, {"-"}},
      {{"--"}, Action::usage, {}},
      {{"--helpme"}, Action::bad_option, {}, "unrecognized option '--helpme'"},
      {{"--verbose"}, Action::bad_option, {}, "unrecognized option '--verbose'"},
      {{"a.tql", "-h"}, Action::bad_option, {"a.tql"}, "invalid option -- 'h'"},
      {{"-xv"}, Action::bad_option, {}, "invalid option -- 'x'"},
  };
  for (const auto& c : cases) {
    const MergeArgs got = read_merge_args(c.args);
    EXPECT_EQ(got.action, c.action) << testing::PrintToString(c.args);
    EXPECT_EQ(got.files, c.files) << testing::PrintToString(c.args);
    EXPECT_EQ(got.bad_option, c.bad) << testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace tq
