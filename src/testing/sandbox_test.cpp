// The harness's own guarantee: whatever the program under test does, it cannot leave a
// file outside its sandbox, and a run that writes beside the sandbox does not pass quietly.
// Each case runs a small shell script in place of the binary.
#include "testing/sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "testing/fence.h"

namespace tq::testing {
namespace {

// A script in the sandbox that tries to write each of the files and says how it went.
RunOptions script(const Sandbox& box, const std::vector<std::string>& targets) {
  std::string text = "#!/bin/sh\n";
  for (const std::string& t : targets) {
    text += "if (echo line >>'" + t + "') 2>/dev/null; then echo 'wrote " + t + "'; else echo 'kept from " +
            t + "'; fi\n";
  }
  box.write("escape.sh", text);
  ::chmod(box.path("escape.sh").c_str(), 0755);
  RunOptions opt;
  opt.program = box.path("escape.sh");
  return opt;
}

TEST(Sandbox, RunWritesOnlyInItsSandboxAndTheDirectoriesGiven) {
  if (!fence_available()) {
    GTEST_SKIP() << "no fence can be made here: not root, and the system gives no user namespace";
  }
  Sandbox box;
  Sandbox other;
  Sandbox state;  // as a launcher's own files would be
  const std::string kept_out = other.path("other.dat");
  const std::string let_in = state.path("launcher.dat");
  RunOptions opt = script(box, {"/TQ-ESCAPE.tql", "INSIDE.tql", kept_out, let_in});
  opt.writable = {state.root()};
  const RunResult r = box.run({}, opt);
  EXPECT_EQ(r.out, "kept from /TQ-ESCAPE.tql\nwrote INSIDE.tql\nkept from " + kept_out + "\nwrote " +
                       let_in + "\n");
  EXPECT_EQ(box.read("INSIDE.tql"), "line\n");
  EXPECT_TRUE(other.files().empty());
  EXPECT_EQ(state.files(), (Files{{"launcher.dat", "line\n"}}));
}

TEST(Sandbox, RunThatWritesBesideTheSandboxFailsLoudly) {
  // The sandbox under test lies in another, so that what it writes beside itself stays
  // in a test directory too. Unfenced, as the check is what is tested.
  Sandbox outer;
  outer.write("OLD.Avz", "kept\n");
  const char* tmp = std::getenv("TMPDIR");
  const std::optional<std::string> saved = tmp ? std::optional<std::string>(tmp) : std::nullopt;
  ::setenv("TMPDIR", outer.root().c_str(), 1);
  std::optional<Sandbox> box;
  box.emplace();
  saved ? ::setenv("TMPDIR", saved->c_str(), 1) : ::unsetenv("TMPDIR");

  RunOptions opt = script(*box, {"../STRAY.tql", "../OLD.Avz", "../other.txt"});
  opt.fenced = false;
  try {
    box->run({}, opt);
    ADD_FAILURE() << "the run passed";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "the run wrote outside its sandbox: " + outer.path("OLD.Avz") +
                                         " (changed) " + outer.path("STRAY.tql") + " (made, now removed)");
  }
  EXPECT_FALSE(outer.exists("STRAY.tql"));
  EXPECT_EQ(outer.read("OLD.Avz"), "kept\nline\n");  // not the harness's to remove
  EXPECT_EQ(outer.read("other.txt"), "line\n");      // named like no output file
}

TEST(Sandbox, RunAsAnotherUserStartsAProgramThatOnlyItsOwnerCanReach) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot run as another user";
  if (testing_windows_binary()) GTEST_SKIP() << "Wine runs a program only as the user who owns its prefix";
  // The program where a checkout in a directory of mode 0700 has it.
  Sandbox build;
  std::filesystem::copy_file(talquill_path(), build.path("talquill"));
  const std::string given = std::getenv("TALQUILL_BINARY") ? std::getenv("TALQUILL_BINARY") : "";
  ::setenv("TALQUILL_BINARY", build.path("talquill").c_str(), 1);
  Sandbox box;
  ASSERT_EQ(::chmod(box.root().c_str(), 0755), 0);
  RunOptions opt;
  opt.uid = 65534;
  const RunResult r = box.run({}, opt);
  given.empty() ? ::unsetenv("TALQUILL_BINARY") : ::setenv("TALQUILL_BINARY", given.c_str(), 1);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.out.starts_with("TALLYQUILL v.1.0")) << r.out;
}

}  // namespace
}  // namespace tq::testing
