#pragma once
// End-to-end test harness: runs the real programs (talquill, tqmerge, tqprint, tqbook)
// in a fresh temporary directory and reports the exact console bytes, the exit status
// and every file left behind.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/tempdir.h"

namespace tq::testing {

struct RunOptions {
  std::string cwd;                                    // relative to the sandbox; "" for its root
  std::optional<std::uint64_t> file_size_limit;       // RLIMIT_FSIZE of the child, in bytes
  std::optional<std::chrono::microseconds> kill_after;  // kill_signal after this long
  int kill_signal = SIGKILL;  // or SIGINT, SIGTERM, SIGHUP for an interrupt
  bool merge_output = true;  // standard error into the same pipe as standard output
  bool console_closed = false;  // both outputs go to a pipe that nobody reads
  std::string program;    // the binary to run; "" for talquill
  // A file in the sandbox that standard output appends to, or a device by its absolute
  // path (/dev/full); "" for the pipe.
  std::string stdout_to;
  std::string stderr_to;  // the same for standard error
  std::optional<std::uint64_t> memory_limit;  // RLIMIT_AS of the child, in bytes
  // RLIMIT_NOFILE of the binary: it starts with its three standard streams alone (every
  // run does), so the limit counts only what it opens itself.
  std::optional<std::uint64_t> open_files_limit;
  std::vector<std::string> wrapper;  // a program and its arguments that run the binary (strace)
  std::vector<int> closed_streams;   // standard streams (0, 1, 2) closed when the binary starts
  std::optional<unsigned> uid;       // the user and group the binary runs as
  bool fenced = true;     // false only for the harness's own test of its check
  // Directories outside the sandbox that the run may write in all the same: a launcher's
  // own state (an emulator's prefix, its server's socket directory).
  std::vector<std::string> writable;
  // Variables set in the binary's environment ("NAME=value"), beside those it inherits.
  std::vector<std::string> env;
  // Standard output and error on a pseudo-terminal (in raw mode: the bytes as written),
  // as in a terminal window; the output is then merged.
  bool terminal = false;
  // Called with the output so far each time more of it arrives, while the run goes on.
  std::function<void(const std::string& out)> watch;
  // Called about every millisecond while the run goes on, with the process id of what
  // was started (the wrapper, when there is one): for a test that acts at a moment of
  // the run that it watches for.
  std::function<void(int pid)> while_running;
};

struct RunResult {
  std::string out;  // standard output, with standard error when merged
  std::string err;  // standard error when not merged
  int status = -1;  // exit status; -1 when ended by a signal
  bool killed = false;  // by SIGKILL
  int signal = 0;       // the signal that ended it, if any
};

// A temporary directory in which the programs run.
class Sandbox : public TempDir {
 public:
  // Runs the program with the sandbox (or opt.cwd in it) as its working directory. The
  // run is fenced in: nothing outside the sandbox and opt.writable is writable to it or
  // to a launcher it is started through. A run as another user (opt.uid, or the fence
  // that is a user of its own) starts a program under test from a copy every user can
  // reach, since the build's own may lie where only its owner may enter. Should a file
  // named like an output file still appear in / or beside the sandbox, or one there
  // change, run() removes what appeared and throws.
  RunResult run(const std::vector<std::string>& args, const RunOptions& opt = {}) const;
};

// The path of each program under test: TALQUILL_BINARY, TQMERGE_BINARY, TQPRINT_BINARY
// and TQBOOK_BINARY from the environment, else the one this build made.
std::string talquill_path();
std::string tqmerge_path();
std::string tqprint_path();
std::string tqbook_path();

// tqmerge, tqprint or tqbook in the sandbox, standard error apart from standard output.
RunResult run_tqmerge(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt = {});
RunResult run_tqprint(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt = {});
RunResult run_tqbook(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt = {});

// The directory that holds the programs as a run with these options reaches them: the
// build's own, or, for a run as another user, that of their copies (see Sandbox::run).
std::string programs_dir(const RunOptions& opt);

// The path of a program on PATH, or "" when there is none (a test then says it skips).
std::string find_program(const std::string& name);

// RunOptions::wrapper that makes the binary's system call `call` on the file at the
// absolute path fail with `error`, from its `from`-th such call on (strace's fault
// injection); empty when strace is not installed.
std::vector<std::string> failing_call(const std::string& call, const std::string& path,
                                      const std::string& error = "EIO", int from = 1);
// RunOptions::wrapper that kills the binary (SIGKILL) as it enters its n-th such call;
// empty when strace is not installed. path: for a call on a descriptor, the file's path,
// whole or from the directory it runs in ("./NAME"); for a call on a name, the name as the
// program gives it.
std::vector<std::string> killed_at_call(const std::string& call, const std::string& path, int n);

// The processes whose parent is pid: the program a wrapper such as strace started.
std::vector<int> children_of(int pid);

// Calls of the binary that stop it (SIGSTOP) as they return, so that a test acts at that
// moment of the run, however loaded the machine, and then lets it go on.
struct CallStops {
  std::string call{};   // "read", "pread64", "close", "rename"
  std::string path{};   // the file, as killed_at_call takes it; "" for every such call
  std::string error{};  // "EIO": each stopping call fails so; "" to let it be made
  bool first_only = false;  // only the first such call stops, the later ones go through
  bool threads = false;     // the calls of every thread of the binary, not its first's alone
};

// RunOptions::wrapper that makes those stops, with strace's lines of the calls and of
// the stops written to log (an absolute path, in the sandbox); empty when strace is not
// installed.
std::vector<std::string> stopping_calls(const CallStops& stops, const std::string& log);

// RunOptions::while_running for a run under stopping_calls: at each stop, once the trace
// ends with it (the binary is held there), act is given the lines of the calls so far,
// the last the one it stopped after, and the binary's process id; the binary goes on when
// act returns true, and act is asked again later while it returns false.
std::function<void(int)> at_each_stop(const std::string& log, const std::string& call,
                                      std::function<bool(const std::vector<std::string>& calls, int program)> act);

// True for a Windows program (a .exe, run under Wine); testing_windows_binary asks it of
// the binary under test.
bool is_windows_program(const std::string& path);
bool testing_windows_binary();

// The words of TALQUILL_LAUNCHER, split at blanks, that are put before the path of a
// Windows program (a .exe) to start it: the Wine runner and its prefix.
std::vector<std::string> launcher();
// The words of TALQUILL_LAUNCHER_WRITABLE: the directories of the launcher's own state
// (an emulator's prefix, its server's sockets), writable to every run it starts.
std::vector<std::string> launcher_writable();

}  // namespace tq::testing
