#pragma once
// The fence around a test's run of a program: whatever the program does, it cannot write
// outside its sandbox and the directories it is given, and a file named like an output
// file that still appears beside the sandbox or in / does not pass unseen.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tq::testing {

// In the test, before the run's process is made: readies what entering takes, and hands
// the open directories to the unprivileged user where that is the fence. has_user: the
// run is started as a user of its own, who then needs no other.
void ready_fence(const std::vector<std::string>& open, bool has_user);

// True where the fence is a run as another user (no mount namespace can be made).
bool fence_is_other_user();
// False where no fence can be made: not root, and no user namespace to be had.
bool fence_available();

// In the run's process, before the program starts; allocates nothing. Only the open
// directories stay writable. False when the fence could not be put up.
bool enter_fence(const std::vector<std::string>& open, bool has_user);

// The files in / and beside a sandbox named like output files (NAME.tql, NAME.Xvz, in any
// case), taken before a run and compared after it.
class OutsideWatch {
 public:
  explicit OutsideWatch(const std::string& sandbox_root);
  // Removes each file that appeared and throws, naming it and each one that changed.
  void check() const;

 private:
  using Listing = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;  // size, change time
  static Listing outputs_in(const std::string& dir);
  std::vector<std::string> dirs_;
  std::vector<Listing> before_;
};

}  // namespace tq::testing
