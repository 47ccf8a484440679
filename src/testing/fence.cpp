#include "testing/fence.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace tq::testing {

namespace {

// The fence that keeps a run from writing outside its sandbox, whatever the binary does.
// Best, a mount namespace of the run's own in which every file system is read-only but
// the sandbox: made directly by root, and by any other user inside a user namespace of
// the run's own, in which that user stays itself. Where neither can be made, a run of
// tests as root starts the binary as another user, to whom / is not writable; without
// any of these there is no fence. TALQUILL_TEST_FENCE=user tries the other user where a
// namespace would work.
enum class Fence { mounts, user_mounts, other_user, none };

constexpr uid_t other_user = 65534;  // nobody

// Writes text into a file of /proc, allocating nothing.
bool write_proc(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::size_t len = std::char_traits<char>::length(text);
  const bool ok = ::write(fd, text, len) == static_cast<ssize_t>(len);
  return ::close(fd) == 0 && ok;
}

// A user namespace in which the caller is the user and group it was, with the powers
// over the mount namespace made beside it that root has over the machine's.
bool unshare_as_self() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  char map[64];
  std::snprintf(map, sizeof map, "%u %u 1\n", static_cast<unsigned>(uid), static_cast<unsigned>(uid));
  if (!write_proc("/proc/self/uid_map", map) || !write_proc("/proc/self/setgroups", "deny")) return false;
  std::snprintf(map, sizeof map, "%u %u 1\n", static_cast<unsigned>(gid), static_cast<unsigned>(gid));
  return write_proc("/proc/self/gid_map", map);
}

bool unshare_mounts(Fence kind) {
  const bool made = kind == Fence::user_mounts ? unshare_as_self() : ::unshare(CLONE_NEWNS) == 0;
  // Private first, so that nothing done here reaches the machine's own mounts.
  return made && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool can_make(Fence kind) {
  const pid_t probe = ::fork();
  if (probe == 0) ::_exit(unshare_mounts(kind) ? 0 : 1);
  int st = 0;
  return probe > 0 && ::waitpid(probe, &st, 0) == probe && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

Fence fence_kind() {
  static const Fence kind = [] {
    const char* forced = std::getenv("TALQUILL_TEST_FENCE");
    const bool root = ::geteuid() == 0;
    if (!forced || std::string_view(forced) != "user") {
      if (root && can_make(Fence::mounts)) return Fence::mounts;
      if (!root && can_make(Fence::user_mounts)) return Fence::user_mounts;
    }
    return root ? Fence::other_user : Fence::none;
  }();
  return kind;
}

}  // namespace

bool fence_is_other_user() { return fence_kind() == Fence::other_user; }

bool fence_available() { return fence_kind() != Fence::none; }

namespace {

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
      // run may open their files for writing (/dev/null, /proc/self/mem, a terminal).
      const bool kernel = name.starts_with("/proc") || name.starts_with("/sys") || name == "/dev" ||
                          name == "/dev/pts";
      if (!name.empty() && !kernel) out.push_back(name);
    }
    return out;
  }();
  return points;
}

// For a run as another user: the open directories become theirs, to read and write in.
void hand_over(const std::vector<std::string>& open) {
  // What the test made as itself: a file it gave to yet another user stays that user's.
  auto give = [](const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid()) return;
    if (::lchown(path.c_str(), other_user, other_user) != 0) throw std::runtime_error("cannot hand over " + path);
  };
  for (const std::string& dir : open) {
    give(dir);
    for (const auto& e : fs::recursive_directory_iterator(dir)) give(e.path().string());
  }
}

// The flags of a mount that a remount must give again: in a user namespace, one that
// would clear them is refused.
unsigned long kept_flags(const std::string& point) {
  struct statvfs st {};
  if (::statvfs(point.c_str(), &st) != 0) return 0;
  struct Pair {
    unsigned long stat_flag, mount_flag;
  };
  static constexpr Pair pairs[] = {{ST_NOSUID, MS_NOSUID},     {ST_NODEV, MS_NODEV},
                                   {ST_NOEXEC, MS_NOEXEC},     {ST_NOATIME, MS_NOATIME},
                                   {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
  unsigned long flags = 0;
  for (const Pair& p : pairs) {
    if (st.f_flag & p.stat_flag) flags |= p.mount_flag;
  }
  return flags;
}

}  // namespace

void ready_fence(const std::vector<std::string>& open, bool has_user) {
  mount_points();
  if (fence_kind() == Fence::other_user && !has_user) hand_over(open);
}

bool enter_fence(const std::vector<std::string>& open, bool has_user) {
  switch (fence_kind()) {
    case Fence::mounts:
    case Fence::user_mounts: {
      // The open directories bound onto themselves before the rest turns read-only,
      // whose flag a bind copies.
      if (!unshare_mounts(fence_kind())) return false;
      for (const std::string& dir : open) {
        if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
      }
      bool root_read_only = false;
      for (const std::string& p : mount_points()) {
        const unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY | kept_flags(p);
        const bool done = ::mount(nullptr, p.c_str(), nullptr, flags, nullptr) == 0;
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

OutsideWatch::Listing OutsideWatch::outputs_in(const std::string& dir) {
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
    out[it->path().string()] = {std::int64_t{st.st_size}, std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
  }
  return out;
}


// Where a run that escaped its sandbox would most likely write: /, and beside the sandbox.
OutsideWatch::OutsideWatch(const std::string& sandbox_root) : dirs_{"/"} {
  const std::string beside = fs::path(sandbox_root).parent_path().string();
  if (beside != "/") dirs_.push_back(beside);
  for (const std::string& d : dirs_) before_.push_back(outputs_in(d));
}

void OutsideWatch::check() const {
  std::string escaped;
  for (std::size_t i = 0; i < dirs_.size(); ++i) {
    for (const auto& [path, stamp] : outputs_in(dirs_[i])) {
      const auto was = before_[i].find(path);
      if (was == before_[i].end()) {
        fs::remove(path);
        escaped += " " + path + " (made, now removed)";
      } else if (was->second != stamp) {
        escaped += " " + path + " (changed)";
      }
    }
  }
  if (!escaped.empty()) throw std::runtime_error("the run wrote outside its sandbox:" + escaped);
}

}  // namespace tq::testing
