#pragma once
// The file operations the run needs beyond reading text: its output files, held open
// while a phase writes them, the identity of files, deleting, and the run's lock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fileid.h"

namespace tq {

// A file of lines of line_chars characters and CR LF, as a run killed in the middle of a
// write can leave it: the bytes at its end after the last line feed, when they are fewer
// than a line (the start of one), which a spill's repair cuts off and the sort leaves
// out; 0 when the file ends with a line feed or with a line that lacks only its line end.
// tail: the file's last min(size, unfinished_line_window(line_chars)) bytes.
constexpr std::size_t unfinished_line_window(std::size_t line_chars) { return line_chars + 2; }
std::size_t unfinished_line(std::string_view tail, std::uint64_t size, std::size_t line_chars);

// The file a path names, through links; nothing when there is none.
std::optional<FileId> file_id(const std::string& path);

// What a name is, without following it when it is a link.
enum class PathKind { missing, ordinary, link, other };
PathKind path_kind(const std::string& path);

// False when this user may not write the file: its permissions, or its read-only mark.
bool may_write(const std::string& path);

// False when the file is there and cannot be deleted; a missing file counts as deleted.
bool delete_file(const std::string& path);

// An output file of the run: opened once, appended to in whole writes, and closed at
// the end of its phase. Every failure is undone on the open file itself, never by name,
// so a link planted meanwhile cannot turn an undo onto another file.
class OutputFile {
 public:
  // too_many_files: the system would give no further descriptor, for the file itself
  // or for the check of what was written; nothing written is undone for it.
  enum class Result { ok, cannot_open, cannot_write, too_many_files };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // closes without a check: the run has already failed

  bool is_open() const { return handle_ != closed; }
  // The file's length as this run has made it.
  std::uint64_t size() const { return size_; }

  // Opens path for appending, creating it when missing; never through a link and never
  // waiting (a pipe under the name), and only when it is an ordinary file. readable: the
  // file must allow reading too, as the line repair of append needs.
  Result open(const std::string& path, bool readable);

  // Appends bytes in one write. When they cannot all be written, the file is cut back
  // to its length before the call, so it never keeps part of them.
  // line_chars, when not 0: the file holds lines of that many characters and CR LF, and
  // was opened readable. A last line without its line end, which a run killed in the
  // middle of a write leaves (the system may stop a write between two pages), is seen to
  // first: shorter than a line, it is cut off; a whole line gets its line end. A failure
  // of that repair is a failed write.
  Result append(std::string_view bytes, std::size_t line_chars = 0);

  // Reports what closing would report (a write the system took but could not keep, as a
  // network file system may say only then), keeping the file open. On a failure the file
  // is cut back to its length at the last settle, or at the opening.
  Result settle();

  // settle, then close.
  Result close();

  // Reads exactly want bytes from offset on, through the open file; false when fewer come.
  bool read_at(std::uint64_t offset, char* into, std::size_t want) const;
  // Closes without a check, for a file settled since its last write: nothing is left
  // for the close to report.
  void close_settled();

 private:
  static constexpr std::intptr_t closed = -1;
  std::intptr_t handle_ = closed;  // the system's descriptor or handle
  std::uint64_t size_ = 0;         // the file's length as this run has made it
  std::uint64_t settled_ = 0;      // the length a failed settle cuts back to
};

// The run's exclusive lock on the directory its output files are in, held until it is
// destroyed; no file is made for it.
class DirectoryLock {
 public:
  enum class Try { taken, held_elsewhere, unavailable, too_many_files };

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // Tries, without waiting, to lock the directory file_path lies in. unavailable: the
  // directory cannot be opened or does not take locks; nothing is held then.
  // too_many_files: no descriptor is left to open it with.
  Try try_take(const std::string& file_path);
  // After held_elsewhere: waits until the other holder lets go, then holds the lock.
  void wait();

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace tq
