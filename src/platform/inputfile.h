#pragma once
// A file read at any offset, for the merge: several runs of one index file are read side
// by side through one open file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/fileid.h"

namespace tq {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  ~InputFile();

  // False when the file cannot be opened for reading at once, or is not an ordinary
  // file (a directory, a pipe, a device): the merge reads it twice, from any offset.
  // reason() then says why.
  bool open(const std::string& path);
  const std::string& reason() const { return reason_; }
  // Reads up to into.size() bytes from offset on: 0 at the end of the file, nothing on a
  // read error, whose reason last_error_text() (syserror.h) gives when asked at once. It
  // changes nothing of the file object: threads may read one file at once.
  std::optional<std::size_t> read_at(std::uint64_t offset, std::span<char> into) const;
  // The file's length now; nothing when the system cannot tell it.
  std::optional<std::uint64_t> size() const;
  std::optional<FileId> id() const;

 private:
  std::intptr_t fd_ = -1;  // the system's descriptor or handle; -1 when closed
  std::string reason_;
};

}  // namespace tq
