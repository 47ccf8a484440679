#pragma once
// A run's private working directory and the files in it, and putting a finished file in
// the place of another.
//
// The directory is named .tqbook-XXXXXX (six random letters and digits), readable and
// writable by its user alone, locked by its run while the run lives (on POSIX the
// directory itself, on Windows its file "lock", held open with no sharing) and marked by
// that file "lock", holding work_dir_mark, once the lock is held; files are made in it
// only then, and the mark goes last. A run that is killed before it can remove its
// directory leaves it behind; any later run that makes its own directory beside it
// removes it only when it can prove it a run's that has ended: the exact name, a
// directory of the same user that no one else may enter, never through a link, its lock
// free, the mark, and nothing in it but ordinary files named as a run names them. One
// whose mark is empty and alone in it (its run killed between making the mark and
// writing it) goes too, when it is the user's alone. One without the mark goes only
// when it is empty. Anything else is left alone, at once.
#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

// What the mark holds: written by a run alone, and telling whoever finds the directory.
constexpr std::string_view work_dir_mark = "tqbook working directory: the next run removes it once this one has ended\n";

// The name of a working directory: .tqbook- and six letters or digits.
bool is_work_dir_name(std::string_view name);
// The name of a file a run makes in its directory: letters, digits and hyphens, then
// ".tql"; and the mark's, "lock".
bool is_work_file_name(std::string_view name);
constexpr std::string_view work_dir_mark_name = "lock";

class WorkDir {
 public:
  WorkDir() = default;
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  ~WorkDir() { remove(); }

  // Makes the directory in parent ("" for the current directory), after removing the
  // leftovers there. False, with reason(), when it cannot be made.
  bool make(const std::string& parent);
  const std::string& path() const { return path_; }
  // The path of a file of that name in it.
  std::string file(std::string_view name) const;
  // Removes everything in it and the directory itself; nothing once removed.
  void remove();
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::intptr_t lock_ = -1;  // what holds the lock while the run lives
  std::string reason_;
};

// Removes the files in a working directory and the directory, never through a link;
// true when it is gone. Safe to call from any thread, also while its run still writes
// there: it goes over the directory again until it is empty.
bool remove_work_tree(const std::string& path);

// Removes the working directories in parent whose runs have ended.
void remove_leftover_workdirs(const std::string& parent);

// A new file of a working directory, written in order and closed with a check.
class WorkFile {
 public:
  WorkFile() = default;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile();

  // Makes the file, which must not be there yet; never through a link.
  bool create(const std::string& path);
  bool write(std::string_view bytes);
  // Writes bytes at offset, without moving where write goes on: for threads that write
  // apart from one another. False, with the reason in reason, when it cannot.
  bool write_at(std::uint64_t offset, std::string_view bytes, std::string& reason) const;
  // Reports what closing reports: a write the system took but could not keep.
  bool close();
  const std::string& reason() const { return reason_; }

 private:
  std::intptr_t handle_ = -1;
  std::string reason_;
};

// The directory a file's path names it in, its separator kept: "" when the path names
// none (the current directory).
std::string directory_of(const std::string& file_path);

// Where temporary files go: TMPDIR (TMP on Windows), else the system's place for them.
std::string temp_directory();

// Puts the file from in the place of the name to, in one step: whoever reads to sees
// the old file or the new one whole, never a mix. Both must be on one file system. The
// new file takes the old one's access: on POSIX its mode, and its group where this user
// may set it (else the mode's group bits go); on Windows its access control list.
// False, with the reason in reason, when it cannot.
bool replace_file(const std::string& from, const std::string& to, std::string& reason);

}  // namespace tq
