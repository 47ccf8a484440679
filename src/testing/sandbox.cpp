#include "testing/sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "testing/fence.h"

namespace fs = std::filesystem;

namespace tq::testing {

std::string talquill_path() {
  const char* given = std::getenv("TALQUILL_BINARY");
  return given && *given ? given : TALQUILL_BINARY;
}

bool is_windows_program(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

bool testing_windows_binary() { return is_windows_program(talquill_path()); }

namespace {
std::vector<std::string> words_of(const char* variable) {
  std::vector<std::string> words;
  std::istringstream given(std::getenv(variable) ? std::getenv(variable) : "");
  for (std::string w; given >> w;) words.push_back(w);
  return words;
}
}  // namespace

std::vector<std::string> launcher() { return words_of("TALQUILL_LAUNCHER"); }

std::vector<std::string> launcher_writable() { return words_of("TALQUILL_LAUNCHER_WRITABLE"); }
std::string tqmerge_path() {
  const char* given = std::getenv("TQMERGE_BINARY");
  return given && *given ? given : TQMERGE_BINARY;
}

std::string tqbook_path() {
  const char* given = std::getenv("TQBOOK_BINARY");
  return given && *given ? given : TQBOOK_BINARY;
}

std::string tqprint_path() {
  const char* given = std::getenv("TQPRINT_BINARY");
  return given && *given ? given : TQPRINT_BINARY;
}

namespace {
RunResult run_program(const std::string& program, const Sandbox& box, const std::vector<std::string>& args,
                      RunOptions opt) {
  opt.program = program;
  opt.merge_output = false;
  return box.run(args, opt);
}
}  // namespace

RunResult run_tqmerge(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt) {
  return run_program(tqmerge_path(), box, args, std::move(opt));
}
RunResult run_tqprint(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt) {
  return run_program(tqprint_path(), box, args, std::move(opt));
}
RunResult run_tqbook(const Sandbox& box, const std::vector<std::string>& args, RunOptions opt) {
  return run_program(tqbook_path(), box, args, std::move(opt));
}

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> failing_call(const std::string& call, const std::string& path, const std::string& error,
                                      int from) {
  const std::string strace = find_program("strace");
  if (strace.empty()) return {};
  const std::string inject = "inject=" + call + ":error=" + error + ":when=" + std::to_string(from) + "+";
  // LeakSanitizer cannot work under a tracer: a sanitized binary would fail at its exit.
  return {strace, "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P", path, "-e", "trace=" + call,
          "-e", inject};
}

std::vector<int> children_of(int pid) {
  std::vector<int> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (const dirent* e = ::readdir(proc)) {
    const int child = std::atoi(e->d_name);
    if (child <= 0) continue;
    std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    if (rest >> state >> parent && parent == pid) out.push_back(child);
  }
  ::closedir(proc);
  return out;
}

std::vector<std::string> killed_at_call(const std::string& call, const std::string& path, int n) {
  const std::string strace = find_program("strace");
  if (strace.empty()) return {};
  return {strace, "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P", path, "-e", "trace=" + call,
          "-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n)};
}

std::vector<std::string> stopping_calls(const CallStops& stops, const std::string& log) {
  const std::string strace = find_program("strace");
  if (strace.empty()) return {};
  std::vector<std::string> wrapper{strace};
  if (stops.threads) wrapper.push_back("-f");
  wrapper.insert(wrapper.end(), {"-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0"});
  if (!stops.path.empty()) wrapper.insert(wrapper.end(), {"-P", stops.path});
  std::string inject = "inject=" + stops.call + ":signal=SIGSTOP:when=" + (stops.first_only ? "1" : "1+");
  if (!stops.error.empty()) inject += ":error=" + stops.error;
  wrapper.insert(wrapper.end(), {"-e", "trace=" + stops.call, "-e", inject});
  return wrapper;
}

namespace {

// A line of a trace without the process id that strace puts first when it follows threads.
std::string_view without_pid(std::string_view line) {
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || line[digits] != ' ') return line;
  return line.substr(line.find_first_not_of(' ', digits));
}

}  // namespace

std::function<void(int)> at_each_stop(const std::string& log, const std::string& call,
                                      std::function<bool(const std::vector<std::string>& calls, int program)> act) {
  auto acted = std::make_shared<std::size_t>(0);  // the calls whose stops were acted on
  return [log, call, act = std::move(act), acted](int tracer) {
    std::ifstream in(log, std::ios::binary);
    const std::string trace{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> calls;
    bool held = false;  // the last whole line is a stop: the binary stands there
    std::size_t start = 0;
    for (std::size_t end = trace.find('\n'); end != std::string::npos; end = trace.find('\n', start)) {
      const std::string_view line = without_pid(std::string_view(trace).substr(start, end - start));
      if (line.starts_with(call + "(")) calls.emplace_back(line);
      held = line == "--- stopped by SIGSTOP ---";
      start = end + 1;
    }
    // A stop is acted on once, after the call it follows: a run let go on may show its
    // last stop a while longer, and a stop of each thread (strace -f) is one stop.
    if (!held || start != trace.size() || calls.size() <= *acted) return;
    const std::vector<int> programs = children_of(tracer);
    if (programs.empty() || !act(calls, programs.front())) return;
    *acted = calls.size();
    for (const int pid : programs) ::kill(pid, SIGCONT);
  };
}

namespace {

std::vector<std::string> programs_under_test() {
  return {talquill_path(), tqmerge_path(), tqprint_path(), tqbook_path()};
}

std::string temporary_root() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Copies of the programs under test in a directory that every user may enter, for runs
// as another user: a checkout in a directory only its owner may enter (a mktemp -d,
// root's home) keeps that user from the build's own. Made at the first such run, each
// program once, and removed when the test process ends.
class ReachableCopies {
 public:
  ReachableCopies() = default;
  ReachableCopies(const ReachableCopies&) = delete;
  ReachableCopies& operator=(const ReachableCopies&) = delete;
  ~ReachableCopies() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // The copy of program, under its own name; the directory holds every program.
  std::string of(const std::string& program) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (dir_.empty()) {
      std::string templ = temporary_root() + "/talquill-programs-XXXXXX";
      if (!::mkdtemp(templ.data()) || ::chmod(templ.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make a directory for the programs' copies");
      }
      dir_ = templ;
      for (const std::string& each : programs_under_test()) copy(each);
    }
    return copy(program);
  }

 private:
  std::string copy(const std::string& program) {
    const std::string to = dir_ + "/" + fs::path(program).filename().string();
    if (!fs::exists(to)) {
      fs::copy_file(program, to);
      fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    }
    return to;
  }

  std::mutex mutex_;
  std::string dir_;
};

ReachableCopies& reachable_copies() {
  static ReachableCopies copies;
  return copies;
}

bool as_other_user(const RunOptions& opt) { return opt.uid || (opt.fenced && fence_is_other_user()); }

// The binary a run starts: a program under test from its copy when the run is as
// another user; any other program (a shell, a script in the sandbox) as it is given.
std::string runnable(const std::string& program, const RunOptions& opt) {
  // Wine runs a program only as the owner of its prefix: a Windows program never runs so.
  const std::vector<std::string> programs = programs_under_test();
  const bool under_test = std::find(programs.begin(), programs.end(), program) != programs.end() &&
                          !is_windows_program(program);
  return under_test && as_other_user(opt) ? reachable_copies().of(program) : program;
}

}  // namespace

std::string programs_dir(const RunOptions& opt) {
  return fs::path(runnable(talquill_path(), opt)).parent_path().string();
}

namespace {

// Reads both pipes to their ends (either may be -1), killing the child when time is up.
// A terminal's end reads as an error once the run has closed it.
void drain(int out_fd, int err_fd, RunResult& r, pid_t child, std::optional<std::chrono::microseconds> kill_after,
           int kill_signal, const std::function<void(const std::string&)>& watch,
           const std::function<void(int)>& while_running) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + kill_after.value_or(std::chrono::microseconds(0));
  bool pending_kill = kill_after.has_value();
  std::array<pollfd, 2> fds{pollfd{out_fd, POLLIN, 0}, pollfd{err_fd, POLLIN, 0}};
  std::array<std::string*, 2> into{&r.out, &r.err};
  std::array<char, 1 << 16> buf{};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    timespec wait{};
    timespec* timeout = nullptr;
    if (pending_kill) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - clock::now());
      if (left.count() <= 0) {
        ::kill(child, kill_signal);
        pending_kill = false;
      } else {
        wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
        timeout = &wait;
      }
    }
    if (while_running) {
      while_running(child);
      const timespec tick{0, 1000000};
      if (!timeout || wait.tv_sec > 0 || wait.tv_nsec > tick.tv_nsec) {
        wait = tick;
        timeout = &wait;
      }
    }
    const int ready = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n > 0) {
        into[i]->append(buf.data(), static_cast<std::size_t>(n));
        if (watch && i == 0) watch(r.out);
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

}  // namespace

namespace {

// A pseudo-terminal in raw mode: its two ends as a pipe's, the terminal's the one written.
void open_terminal(int (&ends)[2]) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no terminal");
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (slave < 0 || ::tcgetattr(slave, &mode) != 0) throw std::runtime_error("no terminal");
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave, TCSANOW, &mode) != 0) throw std::runtime_error("no terminal");
  ends[0] = master;
  ends[1] = slave;
}

}  // namespace

namespace {

// What the binary is started with, all made before the fork: the child of a test that
// runs threads must not allocate.
struct Launch {
  std::string bin;  // the program under test
  std::string exe;  // what is executed: the wrapper, the launcher or the program
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::vector<std::string> env_words;
  std::vector<char*> envp;
  std::string dir;       // the working directory
  std::string out_file;  // "" for the pipe
  std::string err_file;
  std::vector<std::string> writable;  // what the fence leaves open
  bool windows = false;
};

Launch prepare_launch(const Sandbox& box, const std::vector<std::string>& args, const RunOptions& opt) {
  Launch l;
  l.bin = runnable(opt.program.empty() ? talquill_path() : opt.program, opt);
  l.windows = is_windows_program(l.bin);
  l.dir = opt.cwd.empty() ? box.root() : box.path(opt.cwd);
  auto stream_file = [&](const std::string& to) { return to.empty() || to.starts_with("/") ? to : box.path(to); };
  l.out_file = stream_file(opt.stdout_to);
  l.err_file = stream_file(opt.stderr_to);
  l.words = opt.wrapper;
  // A Windows program (talquill.exe, tqmerge.exe) is started through the launcher.
  if (l.windows) {
    for (const std::string& w : launcher()) l.words.push_back(w);
  }
  l.exe = l.words.empty() ? l.bin : l.words.front();
  l.words.push_back(l.bin);
  l.words.insert(l.words.end(), args.begin(), args.end());
  for (std::string& w : l.words) l.argv.push_back(w.data());
  l.argv.push_back(nullptr);
  // The given ones first: of two of one name, the first is the one a program reads.
  l.env_words = opt.env;
  for (char** e = environ; *e; ++e) l.env_words.emplace_back(*e);
  for (std::string& w : l.env_words) l.envp.push_back(w.data());
  l.envp.push_back(nullptr);
  l.writable = {box.root()};
  l.writable.insert(l.writable.end(), opt.writable.begin(), opt.writable.end());
  if (l.windows) {
    for (const std::string& given : launcher_writable()) l.writable.push_back(given);
  }
  return l;
}

// In the child: standard input from the null device, the outputs to the pipes or the
// files asked for, or to a pipe nobody reads.
void child_streams(const Launch& l, const RunOptions& opt, int out_w, int err_w) {
  // Close-on-exec, as every descriptor of the harness's own: the binary starts with its
  // three standard streams alone (what a limit on open files counts on).
  const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(devnull, STDIN_FILENO);
  ::dup2(out_w, STDOUT_FILENO);
  ::dup2(err_w, STDERR_FILENO);
  for (const auto& [file, fd] : {std::pair{&l.out_file, STDOUT_FILENO}, std::pair{&l.err_file, STDERR_FILENO}}) {
    if (file->empty()) continue;
    const int to = ::open(file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (to < 0 || ::dup2(to, fd) < 0) ::_exit(127);
  }
  if (opt.console_closed) {
    int gone[2];
    if (::pipe2(gone, O_CLOEXEC) != 0) ::_exit(127);
    ::close(gone[0]);
    ::dup2(gone[1], STDOUT_FILENO);
    ::dup2(gone[1], STDERR_FILENO);
  }
  for (const int fd : opt.closed_streams) ::close(fd);
}

void child_limits(const Launch& l, const RunOptions& opt) {
  if (opt.file_size_limit) {
    // The Windows program cannot ignore the signal of the limit itself, as the POSIX
    // one does; ignored here, the limit reaches it as the failed write of a full disk.
    if (l.windows) ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{*opt.file_size_limit, *opt.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  if (opt.memory_limit) {
    const rlimit lim{*opt.memory_limit, *opt.memory_limit};
    ::setrlimit(RLIMIT_AS, &lim);
  }
}

// Starts the binary in a child of its own; its outputs go to out_w and err_w.
pid_t spawn(const Launch& l, const RunOptions& opt, int out_w, int err_w) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child != 0) return child;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that is stopped takes its run with it
  child_streams(l, opt, out_w, err_w);
  child_limits(l, opt);
  if (opt.fenced && !enter_fence(l.writable, opt.uid.has_value())) ::_exit(126);
  if (opt.uid && (::setgid(*opt.uid) != 0 || ::setuid(*opt.uid) != 0)) ::_exit(127);
  if (::chdir(l.dir.c_str()) != 0) ::_exit(127);
  // Only the standard streams reach the binary, whatever the test process holds open.
  ::close_range(3, ~0u, 0);
  if (opt.open_files_limit) {
    const rlimit lim{*opt.open_files_limit, *opt.open_files_limit};
    if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) ::_exit(127);
  }
  ::execve(l.exe.c_str(), l.argv.data(), l.envp.data());
  ::_exit(127);
}

// Waits for the child's end and notes how it ended.
void reap(pid_t child, RunResult& r) {
  int wstatus = 0;
  while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  if (r.signal == SIGKILL) r.killed = true;
}

}  // namespace

RunResult Sandbox::run(const std::vector<std::string>& args, const RunOptions& opt) const {
  int out_pipe[2];
  int err_pipe[2] = {-1, -1};
  const bool merged = opt.merge_output || opt.terminal;
  // Not inherited by the children of runs made at the same time from other threads.
  if (opt.terminal) {
    open_terminal(out_pipe);
  } else if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (!merged && ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const Launch launch = prepare_launch(*this, args, opt);
  const OutsideWatch outside(root());
  if (opt.fenced && launch.windows && fence_is_other_user()) {
    // Wine runs a program only as its prefix's owner, through a server started before
    // the fence: as another user it would start a server of its own inside the run.
    throw std::runtime_error("a Windows program's runs need the mount-namespace fence, which cannot be made here");
  }
  if (opt.fenced) ready_fence(launch.writable, opt.uid.has_value());
  const pid_t child = spawn(launch, opt, out_pipe[1], merged ? out_pipe[1] : err_pipe[1]);
  ::close(out_pipe[1]);
  if (err_pipe[1] >= 0) ::close(err_pipe[1]);
  RunResult r;
  drain(out_pipe[0], err_pipe[0], r, child, opt.kill_after, opt.kill_signal, opt.watch, opt.while_running);
  reap(child, r);
  outside.check();
  return r;
}

}  // namespace tq::testing
