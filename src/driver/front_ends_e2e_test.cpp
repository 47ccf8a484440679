// What tqmerge, tqprint and tqbook do alike, through the real binaries: the usage, the
// help and the version, a wrong option, and a standard output that is closed or cannot
// be written. Each is a status and exact bytes, with every file as it was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/book_messages.h"
#include "driver/merge_messages.h"
#include "driver/messages.h"
#include "driver/print_messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Sandbox;

struct Program {
  std::string name;
  std::string (*path)();
  std::string_view usage;
  std::string_view help;
  std::vector<std::string> job;  // a command that writes an index to standard output
};

enum class Out { pipe, closed, full };

struct Case {
  std::vector<std::string> args;  // "JOB" for the program's job
  Out out;
  std::string want_out;  // "USAGE", "HELP" or "VERSION" for the program's own text
  std::string want_err;  // after "PROGRAM: "; "" for none
};

std::string expanded(const std::string& text, const Program& p) {
  if (text == "USAGE") return std::string(p.usage);
  if (text == "HELP") return std::string(p.help);
  if (text == "VERSION") return version_text(p.name);
  return text;
}

TEST(FrontEndsE2E, UsageHelpVersionAndTheirStandardOutput) {
  const bool wine = testing::testing_windows_binary();
  const Program programs[] = {
      {"tqmerge", testing::tqmerge_path, merge_usage_text, merge_help_text, {"a.tql"}},
      {"tqprint", testing::tqprint_path, print_usage_text, print_help_text, {"a.tql"}},
      {"tqbook", testing::tqbook_path, book_usage_text, book_help_text, {"BOOK.TXT", "-o", "-"}},
  };
  // Under Wine a closed standard output is a handle that fails writes.
  const std::string closed = wine ? "cannot write standard output" : "standard output is closed";
  const Case cases[] = {
      {{}, Out::pipe, "USAGE", ""},
      {{"--help"}, Out::pipe, "HELP", ""},
      {{"no-such", "--he"}, Out::pipe, "HELP", ""},  // nothing is opened
      {{"--version", "--bogus"}, Out::pipe, "VERSION", ""},  // the first option decides
      {{"--bogus", "--help"}, Out::pipe, "", "unrecognized option '--bogus'\nTry 'PROGRAM --help' for more information."},
      {{}, Out::full, "", "cannot write standard output"},
      {{"--help"}, Out::full, "", "cannot write standard output"},
      {{"--version"}, Out::full, "", "cannot write standard output"},
      {{"--help"}, Out::closed, "", closed},
      {{"--version"}, Out::closed, "", closed},
      {{"JOB"}, Out::closed, "", "standard output is closed"},
  };
  for (const Program& p : programs) {
    for (const Case& c : cases) {
      const bool job = !c.args.empty() && c.args[0] == "JOB";
      // Wine gives a program started without descriptor 1 a standard output that fails
      // every write, where Windows gives none.
      if (wine && job) continue;
      SCOPED_TRACE(p.name + " " + ::testing::PrintToString(c.args) + " out " + std::to_string(static_cast<int>(c.out)));
      Sandbox box;
      testing::write_omit(box);
      box.write("a.tql", testing::index_line("HARBOUR", 3));
      box.write("BOOK.TXT", "harbour\n");
      const testing::Files before = box.files();
      testing::RunOptions opt;
      if (c.out == Out::closed) opt.closed_streams = {1};
      if (c.out == Out::full) opt.stdout_to = "/dev/full";
      opt.program = p.path();
      opt.merge_output = false;
      const auto r = box.run(job ? p.job : c.args, opt);
      std::string err = c.want_err.empty() ? "" : p.name + ": " + c.want_err + "\n";
      if (const auto at = err.find("PROGRAM"); at != std::string::npos) err.replace(at, 7, p.name);
      EXPECT_EQ(r.status, err.empty() ? 0 : 1);
      EXPECT_EQ(r.out, expanded(c.want_out, p));
      EXPECT_EQ(r.err, err);
      EXPECT_EQ(box.files(), before);
    }
  }
  EXPECT_TRUE(version_text("tqbook").starts_with("tqbook (TALLYQUILL) 1.0\nCopyright (C) 2026"));
}

}  // namespace
}  // namespace tq
