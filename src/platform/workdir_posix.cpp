#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// A directory of this user whose run holds its lock no more. Its run locks it before it
// marks it with the file "lock"; an unmarked one is still being made, or was left by a
// run killed while it made or removed it, which a minute tells apart.
bool run_has_ended(int parent_fd, const char* name) {
  const int dir = ::openat(parent_fd, name, dir_flags);
  if (dir < 0) return false;
  struct stat st {};
  struct stat mark {};
  const bool ended = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && ::flock(dir, LOCK_EX | LOCK_NB) == 0 &&
                     (::fstatat(dir, "lock", &mark, AT_SYMLINK_NOFOLLOW) == 0 || std::time(nullptr) - st.st_mtime > 60);
  ::close(dir);
  return ended;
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
      if (run_has_ended(parent_fd, e->d_name)) (void)remove_entry_tree(parent_fd, e->d_name);
    }
    ::closedir(d);
  } else if (listing >= 0) {
    ::close(listing);
  }
  ::close(parent_fd);
}

bool WorkDir::make(const std::string& parent) {
  remove_leftover_workdirs(parent);
  std::string name = joined(parent, std::string(name_start) + "XXXXXX");
  if (!::mkdtemp(name.data())) {  // mode 0700
    reason_ = last_error_text();
    return false;
  }
  path_ = name;
  // Locked, then marked: a run that looks at it meanwhile holds the lock only for the
  // look, which the wait here lets pass. Where the file system takes no locks, the run
  // goes on without: its directory is then never taken for a leftover.
  const int dir = ::open(path_.c_str(), dir_flags);
  if (dir >= 0) {
    while (::flock(dir, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  const int mark = dir < 0 ? -1 : ::openat(dir, "lock", O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mark < 0) {
    reason_ = last_error_text();
    if (dir >= 0) ::close(dir);
    remove();
    return false;
  }
  ::close(mark);
  lock_ = dir;
  return true;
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
