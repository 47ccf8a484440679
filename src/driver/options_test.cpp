// The command line read as GNU tools read theirs, the same for every program.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq {
namespace {

enum class Opt { output, omit, quiet, jobs, help };

constexpr Option<Opt> options[] = {
    {"output", Opt::output, true, 'o'}, {"omit", Opt::omit, true}, {"quiet", Opt::quiet, false, 'q'},
    {"jobs", Opt::jobs, true, 'j'},     {"help", Opt::help},
};

// The options read, as "name=value" each, then the operands, then what is wrong.
std::string shown(const std::vector<std::string>& args, bool numbers_are_operands = false) {
  const CommandLine<Opt> line = read_command_line(args, options, numbers_are_operands);
  std::string out;
  for (const GivenOption<Opt>& o : line.options) out += std::string(o.name) + "=" + o.value + " ";
  out += "|";
  for (const std::string& operand : line.operands) out += " " + operand;
  return line.wrong.empty() ? out : out + " | " + line.wrong;
}

TEST(Options, ReadAsGnuToolsReadThem) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"a", "--output=x", "b"}, "output=x | a b"},
      {{"--output", "-x", "a"}, "output=-x | a"},  // a value may begin with "-"
      {{"--output="}, "output= |"},
      {{"--outp", "x", "--q"}, "output=x quiet= |"},  // a beginning no other option shares
      {{"-qj4", "-oFILE", "-o", "F2"}, "quiet= jobs=4 output=FILE output=F2 |"},
      {{"-", "--", "--help", "-q"}, "| - --help -q"},
      {{"-3", "a"}, "| | invalid option -- '3'"},
      {{"--o", "x", "--help"}, "| | option '--o' is ambiguous; possibilities: '--output' '--omit'"},
      {{"--o=x"}, "| | option '--o=x' is ambiguous; possibilities: '--output' '--omit'"},
      {{"a", "--bogus=1", "b", "--help"}, "| a | unrecognized option '--bogus=1'"},
      {{"--help=yes"}, "| | option '--help' doesn't allow an argument"},
      {{"--quiet", "--jobs"}, "quiet= | | option '--jobs' requires an argument"},
      {{"-q", "-j"}, "quiet= | | option requires an argument -- 'j'"},
      {{"-qx"}, "quiet= | | invalid option -- 'x'"},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(shown(args), want) << testing::PrintToString(args);
  EXPECT_EQ(shown({"a", "-3", "-.5", "-q"}, true), "quiet= | a -3 -.5");
}

}  // namespace
}  // namespace tq
