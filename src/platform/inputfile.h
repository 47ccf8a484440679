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
  bool open(const std::string& path);
  // Reads up to into.size() bytes from offset on; 0 at the end of the file or on a read
  // error, which failed() then tells.
  std::size_t read_at(std::uint64_t offset, std::span<char> into);
  bool failed() const { return failed_; }
  std::optional<FileId> id() const;

 private:
  std::intptr_t fd_ = -1;  // the system's descriptor or handle; -1 when closed
  bool failed_ = false;
};

}  // namespace tq
