#pragma once
// A text read once from its start, as cat reads it: a pipe until its writer closes it.
// The bytes come as they are; what they mean is the reader's business.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/fileid.h"

namespace tq {

class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  // False when the file cannot be opened or is a directory; reason() says why.
  bool open(const std::string& path);
  // Up to into.size() bytes; 0 at the end of the data, or on a read error, which
  // failed() and reason() then tell.
  std::size_t read(std::span<char> into);
  // Up to into.size() bytes from offset, of an ordinary file, without moving where read
  // goes on: for threads that read apart from one another. 0 at the end, none on a read
  // error (the system's reason is then last_error_text()).
  std::optional<std::size_t> read_at(std::uint64_t offset, std::span<char> into) const;
  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }
  // The length of an ordinary file, for the share of it read so far; none for a pipe.
  std::optional<std::uint64_t> size() const { return size_; }
  std::optional<FileId> id() const;
  // Gives the descriptor back before the end, for what the run still has to do.
  void close();

 private:
  std::intptr_t fd_ = -1;  // the system's descriptor or handle
  bool failed_ = false;
  std::string reason_;
  std::optional<std::uint64_t> size_;
};

}  // namespace tq
