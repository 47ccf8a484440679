#pragma once
// A fresh temporary directory of a test's own, readable by its user alone and removed
// with everything in it when the test ends, and its files by their paths relative to
// it. Portable: the Windows build's unit tests use it too, where the end-to-end harness
// (sandbox.h), which adds the runs of the programs, is POSIX.
#include <map>
#include <string>
#include <string_view>

namespace tq::testing {

// Relative path -> bytes. A directory is listed as "name/" with no bytes; a symbolic
// link as its name with the bytes "-> target"; a named pipe or other special file as its
// name with the bytes "<special file>".
using Files = std::map<std::string, std::string>;

class TempDir {
 public:
  TempDir();  // in TMPDIR (TMP on Windows), else the system's place for temporary files
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  void write(const std::string& rel, std::string_view bytes) const;  // makes parent directories
  void mkdir(const std::string& rel) const;
  void remove(const std::string& rel) const;
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  Files files() const;

 private:
  std::string root_;
};

}  // namespace tq::testing
