#include "testing/sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace tq::testing {

std::string binary_path() {
  const char* given = std::getenv("TALQUILL_BINARY");
  return given && *given ? given : TALQUILL_BINARY;
}

namespace {
bool is_windows_program(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}
}  // namespace

bool testing_windows_binary() { return is_windows_program(binary_path()); }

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
                                      int from, int delay_us) {
  const std::string strace = find_program("strace");
  if (strace.empty()) return {};
  std::string inject = "inject=" + call + ":error=" + error + ":when=" + std::to_string(from) + "+";
  if (delay_us > 0) inject += ":delay_exit=" + std::to_string(delay_us);
  // LeakSanitizer cannot work under a tracer: a sanitized binary would fail at its exit.
  return {strace, "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P", path, "-e", "trace=" + call,
          "-e", inject};
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/talquill-test-XXXXXX";
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  root_ = templ;
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Sandbox::write(const std::string& rel, std::string_view bytes) const {
  const fs::path p = path(rel);
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

void Sandbox::mkdir(const std::string& rel) const { fs::create_directories(path(rel)); }

void Sandbox::remove(const std::string& rel) const { fs::remove(path(rel)); }

bool Sandbox::exists(const std::string& rel) const {
  return fs::exists(fs::symlink_status(path(rel)));
}

std::string Sandbox::read(const std::string& rel) const {
  std::ifstream f(path(rel), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + rel);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

Files Sandbox::files() const {
  Files out;
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    // Lexically: resolving a link would name its target instead.
    const std::string rel = e.path().lexically_relative(root_).string();
    if (e.is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[rel + "/"] = "";
    } else if (!e.is_regular_file()) {
      out[rel] = "<special file>";  // reading a named pipe could wait for ever
    } else {
      out[rel] = read(rel);
    }
  }
  return out;
}

namespace {

// Reads both pipes to their ends (either may be -1), killing the child when time is up.
void drain(int out_fd, int err_fd, RunResult& r, pid_t child,
           std::optional<std::chrono::microseconds> kill_after) {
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
        ::kill(child, SIGKILL);
        pending_kill = false;
      } else {
        wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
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
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

// The fence that keeps a run from writing outside its sandbox, whatever the binary does.
// Best, a mount namespace of the run's own in which every file system is read-only but
// the sandbox. Where none can be made, a run of tests as root starts the binary as
// another user, to whom / is not writable; tests run as another user already are one.
// TALQUILL_TEST_FENCE=user tries the second way where the first would work.
enum class Fence { mounts, other_user, none };

constexpr uid_t other_user = 65534;  // nobody

Fence fence_kind() {
  static const Fence kind = [] {
    const char* forced = std::getenv("TALQUILL_TEST_FENCE");
    if (!forced || std::string_view(forced) != "user") {
      const pid_t probe = ::fork();
      if (probe == 0) {
        const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        ::_exit(ok ? 0 : 1);
      }
      int st = 0;
      if (probe > 0 && ::waitpid(probe, &st, 0) == probe && WIFEXITED(st) && WEXITSTATUS(st) == 0) {
        return Fence::mounts;
      }
    }
    return ::geteuid() == 0 ? Fence::other_user : Fence::none;
  }();
  return kind;
}

// The mount points of the machine, read once, before any child needs them: a child of
// a test that runs threads must not allocate.
const std::vector<std::string>& mount_points() {
  static const std::vector<std::string> points = [] {
    std::vector<std::string> out;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string skip, point;
      fields >> skip >> skip >> skip >> skip >> point;
      std::string name;  // blanks and the like come as \ooo
      for (std::size_t i = 0; i < point.size(); ++i) {
        if (point[i] == '\\' && i + 3 < point.size()) {
          name += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
          i += 3;
        } else {
          name += point[i];
        }
      }
      // The kernel's own file systems hold no place where a file could be left, and a
      // test may open one of their files for writing.
      const bool kernel = name.starts_with("/proc") || name.starts_with("/sys");
      if (!name.empty() && !kernel) out.push_back(name);
    }
    return out;
  }();
  return points;
}

// In the child, before the program starts: only the directories open stay writable.
// A run given a user of its own needs no other one. False when the fence could not be
// put up.
bool fence_in(const std::vector<std::string>& open, bool has_user) {
  switch (fence_kind()) {
    case Fence::mounts: {
      // Private first, so that nothing done here reaches the machine's own mounts; the
      // open directories bound onto themselves before the rest turns read-only, whose
      // flag a bind copies.
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
      }
      for (const std::string& dir : open) {
        if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
      }
      bool root_read_only = false;
      for (const std::string& p : mount_points()) {
        const bool done = ::mount(nullptr, p.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        if (p == "/") root_read_only = done;
      }
      return root_read_only;
    }
    case Fence::other_user:
      if (has_user) return true;
      return ::setgroups(0, nullptr) == 0 && ::setgid(other_user) == 0 && ::setuid(other_user) == 0;
    case Fence::none:
      return true;
  }
  return false;
}

// For a run as another user: the open directories become theirs, to read and write in.
void hand_over(const std::vector<std::string>& open) {
  auto give = [](const std::string& path) {
    if (::lchown(path.c_str(), other_user, other_user) != 0) throw std::runtime_error("cannot hand over " + path);
  };
  for (const std::string& dir : open) {
    give(dir);
    for (const auto& e : fs::recursive_directory_iterator(dir)) give(e.path().string());
  }
}

// The entries of a directory named like the program's output files (NAME.tql, NAME.Xvz,
// in any case), each with its size and time of change.
using Listing = std::map<std::string, std::pair<off_t, std::int64_t>>;

Listing outputs_in(const std::string& dir) {
  Listing out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) continue;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c | 0x20);
    if (ext != "tql" && ext.substr(1) != "vz") continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    out[it->path().string()] = {st.st_size, std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  }
  return out;
}

}  // namespace

RunResult Sandbox::run(const std::vector<std::string>& args, const RunOptions& opt) const {
  int out_pipe[2];
  int err_pipe[2] = {-1, -1};
  // Not inherited by the children of runs made at the same time from other threads.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (!opt.merge_output && ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::string bin = opt.program.empty() ? binary_path() : opt.program;
  const std::string dir = opt.cwd.empty() ? root_ : path(opt.cwd);
  const std::string out_file = opt.stdout_to.empty() ? "" : path(opt.stdout_to);
  const std::string err_file = opt.stderr_to.empty() ? "" : path(opt.stderr_to);
  std::vector<char*> argv;
  for (const std::string& w : opt.wrapper) argv.push_back(const_cast<char*>(w.c_str()));
  // A Windows program (talquill.exe, tqmerge.exe) is started through the launcher.
  const std::vector<std::string> starter = is_windows_program(bin) ? launcher() : std::vector<std::string>{};
  for (const std::string& w : starter) argv.push_back(const_cast<char*>(w.c_str()));
  const std::string exe = argv.empty() ? bin : argv.front();
  argv.push_back(const_cast<char*>(bin.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Where a run that escaped its sandbox would most likely write: /, and beside the sandbox.
  std::vector<std::string> watched{"/"};
  const std::string beside = fs::path(root_).parent_path().string();
  if (beside != "/") watched.push_back(beside);
  std::vector<Listing> before;
  for (const std::string& w : watched) before.push_back(outputs_in(w));
  const bool fenced = opt.fenced;
  std::vector<std::string> open{root_};
  open.insert(open.end(), opt.writable.begin(), opt.writable.end());
  if (is_windows_program(bin)) {
    for (const std::string& given : launcher_writable()) open.push_back(given);
  }
  if (fenced) mount_points();
  if (fenced && fence_kind() == Fence::other_user && !opt.uid) hand_over(open);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that is stopped takes its run with it
    const int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(opt.merge_output ? out_pipe[1] : err_pipe[1], STDERR_FILENO);
    for (const auto& [file, fd] : {std::pair{&out_file, STDOUT_FILENO}, std::pair{&err_file, STDERR_FILENO}}) {
      if (file->empty()) continue;
      const int to = ::open(file->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (to < 0 || ::dup2(to, fd) < 0) ::_exit(127);
    }
    if (opt.console_closed) {
      int gone[2];
      if (::pipe(gone) != 0) ::_exit(127);
      ::close(gone[0]);
      ::dup2(gone[1], STDOUT_FILENO);
      ::dup2(gone[1], STDERR_FILENO);
    }
    if (opt.file_size_limit) {
      // The Windows program cannot ignore the signal of the limit itself, as the POSIX
      // one does; ignored here, the limit reaches it as the failed write of a full disk.
      if (is_windows_program(bin)) ::signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{*opt.file_size_limit, *opt.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (opt.memory_limit) {
      const rlimit lim{*opt.memory_limit, *opt.memory_limit};
      ::setrlimit(RLIMIT_AS, &lim);
    }
    for (const int fd : opt.closed_streams) ::close(fd);
    if (fenced && !fence_in(open, opt.uid.has_value())) ::_exit(126);
    if (opt.uid && (::setgid(*opt.uid) != 0 || ::setuid(*opt.uid) != 0)) ::_exit(127);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  if (err_pipe[1] >= 0) ::close(err_pipe[1]);

  RunResult r;
  drain(out_pipe[0], err_pipe[0], r, child, opt.kill_after);
  int wstatus = 0;
  while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) r.killed = true;

  std::string escaped;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    for (const auto& [path, stamp] : outputs_in(watched[i])) {
      const auto was = before[i].find(path);
      if (was == before[i].end()) {
        fs::remove(path);
        escaped += " " + path + " (made, now removed)";
      } else if (was->second != stamp) {
        escaped += " " + path + " (changed)";
      }
    }
  }
  if (!escaped.empty()) throw std::runtime_error("the run wrote outside its sandbox:" + escaped);
  return r;
}

}  // namespace tq::testing
