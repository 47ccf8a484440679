#pragma once
// What tells two names of one file apart from two files: the device and inode on POSIX,
// the volume serial number and file index on Windows.
#include <cstdint>

namespace tq {

struct FileId {
  std::uint64_t volume;
  std::uint64_t index;
  // False where the system cannot tell the volume (Wine, for a standard stream that it
  // was handed as a Unix descriptor): the index alone decides then. Always true on POSIX.
  bool volume_known = true;
  bool operator==(const FileId& o) const {
    return index == o.index && (volume == o.volume || !volume_known || !o.volume_known);
  }
};

}  // namespace tq
