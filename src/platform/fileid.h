#pragma once
// What tells two names of one file apart from two files: the device and inode on POSIX,
// the volume serial number and file index on Windows.
#include <cstdint>

namespace tq {

struct FileId {
  std::uint64_t volume;
  std::uint64_t index;
  bool operator==(const FileId&) const = default;
};

}  // namespace tq
