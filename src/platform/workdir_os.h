#pragma once
// What the platforms' removal of a working directory (workdir_posix.cpp, workdir_win.cpp)
// tells of one pass over it.
namespace tq {

// What one pass over a directory found and removed.
struct RemovalPass {
  int found = 0;
  int removed = 0;
};

}  // namespace tq
