#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/syserror.h"
#include "platform/workdir.h"

namespace tq {

namespace {

constexpr char name_start[] = ".tqbook-";
constexpr int dir_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string joined(const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  return parent.back() == '/' ? parent + name : parent + "/" + name;
}

// Unlinks every entry of the open directory but the lock, which goes last: a removal cut
// short leaves a directory that a later run can still tell for a leftover. A link is
// removed itself, never followed. True when it found nothing left to remove.
bool empty_directory(int dir) {
  const int listing = ::dup(dir);
  if (listing < 0) return false;
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return false;
  }
  ::rewinddir(d);
  bool empty = true;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (std::strcmp(e->d_name, "lock") == 0) continue;
    empty = false;
    if (::unlinkat(dir, e->d_name, 0) != 0 && (errno == EISDIR || errno == EPERM)) {
      (void)::unlinkat(dir, e->d_name, AT_REMOVEDIR);  // only an empty one
    }
  }
  ::closedir(d);
  if (empty) (void)::unlinkat(dir, "lock", 0);
  return empty;
}

// Removes the directory name of parent_fd: its files first, over again while a writer
// still makes new ones.
bool remove_entry_tree(int parent_fd, const char* name) {
  for (int round = 0; round < 1000; ++round) {
    const int dir = ::openat(parent_fd, name, dir_flags);
    if (dir < 0) return errno == ENOENT;
    for (int pass = 0; pass < 1000 && !empty_directory(dir); ++pass) {
    }
    ::close(dir);
    if (::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    if (errno != ENOTEMPTY && errno != EEXIST) return false;
  }
  return false;
}

enum class Leftover { in_use, ended, unmarked };

// What a directory of this user is, by its lock and its mark. Its run locks it, then
// marks it with the file "lock", and writes files in it only then; at its end it removes
// the mark last. Unlocked and marked, its run has ended. Unlocked and unmarked, it is
// empty, unless it is none of a run's, or its run is between making and locking it: an
// empty one may go, as such a run starts again when its directory is gone.
Leftover leftover_state(int parent_fd, const char* name) {
  const int dir = ::openat(parent_fd, name, dir_flags);
  if (dir < 0) return Leftover::in_use;
  struct stat st {};
  struct stat mark {};
  Leftover state = Leftover::in_use;
  if (::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && ::flock(dir, LOCK_EX | LOCK_NB) == 0) {
    state = ::fstatat(dir, "lock", &mark, AT_SYMLINK_NOFOLLOW) == 0 ? Leftover::ended : Leftover::unmarked;
  }
  ::close(dir);
  return state;
}

}  // namespace

bool remove_work_tree(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return errno == ENOENT;
  const bool gone = remove_entry_tree(parent_fd, name.c_str());
  ::close(parent_fd);
  return gone;
}

void remove_leftover_workdirs(const std::string& parent) {
  const int parent_fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) return;
  const int listing = ::dup(parent_fd);
  DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (d) {
    while (const dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, name_start, sizeof name_start - 1) != 0) continue;
      switch (leftover_state(parent_fd, e->d_name)) {
        case Leftover::in_use: break;
        case Leftover::ended: (void)remove_entry_tree(parent_fd, e->d_name); break;
        case Leftover::unmarked: (void)::unlinkat(parent_fd, e->d_name, AT_REMOVEDIR); break;  // only when empty
      }
    }
    ::closedir(d);
  } else if (listing >= 0) {
    ::close(listing);
  }
  ::close(parent_fd);
}

bool WorkDir::make(const std::string& parent) {
  remove_leftover_workdirs(parent);
  // Another run may take the new directory for an empty leftover and remove it before
  // it is locked: then it is made again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = joined(parent, std::string(name_start) + "XXXXXX");
    if (!::mkdtemp(name.data())) {  // mode 0700
      reason_ = last_error_text();
      return false;
    }
    // Locked, then marked. A run that looks at it meanwhile holds the lock only for the
    // look, which the wait here lets pass. Where the file system takes no locks, the run
    // goes on without: its directory is then never taken for a leftover.
    const int dir = ::open(name.c_str(), dir_flags);
    if (dir >= 0) {
      while (::flock(dir, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
    const int mark = dir < 0 ? -1 : ::openat(dir, "lock", O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark >= 0) {
      ::close(mark);
      path_ = name;
      lock_ = dir;
      return true;
    }
    const bool gone = errno == ENOENT;
    reason_ = last_error_text();
    if (dir >= 0) ::close(dir);
    if (!gone) {
      (void)remove_work_tree(name);
      return false;
    }
  }
  reason_ = "File exists";
  return false;
}

void WorkDir::remove() {
  if (path_.empty()) return;
  (void)remove_work_tree(path_);
  if (lock_ >= 0) ::close(static_cast<int>(lock_));
  lock_ = -1;
  path_.clear();
}

WorkFile::~WorkFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool WorkFile::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason_ = last_error_text();
    return false;
  }
  handle_ = fd;
  return true;
}

bool WorkFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason_ = n < 0 ? last_error_text() : "No space left on device";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool WorkFile::close() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (fd >= 0 && ::close(fd) != 0) {
    reason_ = last_error_text();
    return false;
  }
  return true;
}

std::string directory_of(const std::string& file_path) {
  const std::size_t slash = file_path.rfind('/');
  return slash == std::string::npos ? "" : file_path.substr(0, slash + 1);
}

std::string temp_directory() {
  const char* given = std::getenv("TMPDIR");
  return given && *given ? given : "/tmp";
}

bool replace_file(const std::string& from, const std::string& to, std::string& reason) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = last_error_text();
  return false;
}

}  // namespace tq
