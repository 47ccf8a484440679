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
#include "platform/workdir_os.h"

namespace tq {

namespace {

constexpr int dir_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string joined(const std::string& parent, const std::string& name) {
  if (parent.empty()) return name;
  return parent.back() == '/' ? parent + name : parent + "/" + name;
}

// Unlinks every entry of the open directory but the mark, which goes last, only once
// nothing else is found: a removal cut short leaves a directory that a later run can
// still tell for a leftover. A link is removed itself, never followed; a directory in it
// only when it is empty.
RemovalPass empty_directory(int dir) {
  RemovalPass pass;
  const int listing = ::dup(dir);
  DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
  if (!d) {
    if (listing >= 0) ::close(listing);
    return {1, 0};
  }
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (e->d_name == work_dir_mark_name) continue;
    ++pass.found;
    bool gone = ::unlinkat(dir, e->d_name, 0) == 0;
    if (!gone && (errno == EISDIR || errno == EPERM)) gone = ::unlinkat(dir, e->d_name, AT_REMOVEDIR) == 0;
    pass.removed += gone ? 1 : 0;
  }
  ::closedir(d);
  if (pass.found == 0) (void)::unlinkat(dir, std::string(work_dir_mark_name).c_str(), 0);
  return pass;
}

// Empties the open directory, over again while a writer still makes new files in it;
// false when a pass removes nothing of what it finds, which no later pass would.
bool emptied(int dir) {
  for (int pass = 0; pass < 1000; ++pass) {
    const RemovalPass p = empty_directory(dir);
    if (p.found == 0) return true;
    if (p.removed == 0) return false;
  }
  return false;
}

// Removes the directory name of parent_fd: its files first, over again while a writer
// still makes new ones.
bool remove_entry_tree(int parent_fd, const char* name) {
  for (int round = 0; round < 1000; ++round) {
    const int dir = ::openat(parent_fd, name, dir_flags);
    if (dir < 0) return errno == ENOENT;
    const bool empty = emptied(dir);
    ::close(dir);
    if (!empty) return false;
    if (::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    if (errno != ENOTEMPTY && errno != EEXIST) return false;
  }
  return false;
}

// The mark, an ordinary file that holds work_dir_mark and nothing else.
bool holds_mark(int dir) {
  const int fd = ::openat(dir, std::string(work_dir_mark_name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char bytes[work_dir_mark.size() + 1];
  const bool ordinary = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t n = ordinary ? ::read(fd, bytes, sizeof bytes) : -1;
  ::close(fd);
  return n == static_cast<ssize_t>(work_dir_mark.size()) && std::string_view(bytes, work_dir_mark.size()) == work_dir_mark;
}

enum class Contents { a_runs, empty, unwritten_mark, foreign };

// What a directory holds: a run's files and its mark; nothing; an empty mark alone (its
// run killed between making the mark and writing it); or anything else, such as a file
// of a kind no run makes, a link or a directory.
Contents contents_of(int dir) {
  const int listing = ::dup(dir);
  DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
  if (!d) {
    if (listing >= 0) ::close(listing);
    return Contents::foreign;
  }
  bool files = false;
  bool marked = false;
  bool unwritten = false;
  bool foreign = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool ordinary = ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (name == work_dir_mark_name) {
      marked = ordinary && holds_mark(dir);
      unwritten = ordinary && st.st_size == 0;
      foreign = foreign || !(marked || unwritten);
    } else {
      files = true;
      foreign = foreign || !ordinary || !is_work_file_name(name);
    }
  }
  ::closedir(d);
  if (foreign || (files && !marked)) return Contents::foreign;
  if (marked) return Contents::a_runs;
  return unwritten ? Contents::unwritten_mark : Contents::empty;
}

// Removes the directory name of parent_fd if a run made it and has ended: the directory
// of this user alone, its lock free (taken, and held while it goes), and what it holds
// a run's. A run between making its directory and locking it makes another when it
// finds it gone, so an empty one may go too.
void remove_if_leftover(int parent_fd, const char* name) {
  if (!is_work_dir_name(name)) return;
  const int dir = ::openat(parent_fd, name, dir_flags);
  if (dir < 0) return;
  struct stat st {};
  const bool private_one = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  if (private_one && ::flock(dir, LOCK_EX | LOCK_NB) == 0) {
    switch (contents_of(dir)) {
      case Contents::a_runs:
        if (emptied(dir)) (void)::unlinkat(parent_fd, name, AT_REMOVEDIR);
        break;
      case Contents::unwritten_mark:
        if (::unlinkat(dir, std::string(work_dir_mark_name).c_str(), 0) == 0) {
          (void)::unlinkat(parent_fd, name, AT_REMOVEDIR);
        }
        break;
      case Contents::empty: (void)::unlinkat(parent_fd, name, AT_REMOVEDIR); break;
      case Contents::foreign: break;
    }
  }
  ::close(dir);
}

// Makes the mark in the open directory; false, with errno, when it cannot.
bool write_mark(int dir) {
  const int fd = ::openat(dir, std::string(work_dir_mark_name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, work_dir_mark.data(), work_dir_mark.size());
  const bool written = n == static_cast<ssize_t>(work_dir_mark.size());
  const int error = n >= 0 ? ENOSPC : errno;  // a short write: the disk is full
  const bool closed = ::close(fd) == 0;
  if (!written) errno = error;
  return written && closed;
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
    while (const dirent* e = ::readdir(d)) remove_if_leftover(parent_fd, e->d_name);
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
    std::string name = joined(parent, ".tqbook-XXXXXX");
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
    if (dir >= 0 && write_mark(dir)) {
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
  // Through the directory's own descriptor first: the removal then takes one more at
  // most, so a run that is short of descriptors still takes its directory with it.
  if (lock_ < 0 || !emptied(static_cast<int>(lock_)) || ::rmdir(path_.c_str()) != 0) (void)remove_work_tree(path_);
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

bool WorkFile::write_at(std::uint64_t offset, std::string_view bytes, std::string& reason) const {
  while (!bytes.empty()) {
    const ssize_t n =
        ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = n < 0 ? last_error_text() : "No space left on device";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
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

namespace {

// The file takes the old one's group where this user may give it that group, and its
// mode; without the group, the mode's group bits go too, so that no one the old file
// kept out is let in.
bool take_access_of(const struct stat& old, const std::string& file) {
  mode_t mode = old.st_mode & 0777;
  if (::chown(file.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(070);
  return ::chmod(file.c_str(), mode) == 0;
}

}  // namespace

bool replace_file(const std::string& from, const std::string& to, std::string& reason) {
  struct stat old {};
  const bool replaces = ::lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if ((!replaces || take_access_of(old, from)) && ::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = last_error_text();
  return false;
}

}  // namespace tq
