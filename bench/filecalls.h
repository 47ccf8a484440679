#pragma once
// The output-file system calls of one run, recorded with strace and made again alone:
// the time that no work of the program's own can take away from the run, since its
// design asks for each of them (one write per spill, a file made and deleted per letter).
#include <optional>
#include <string>
#include <vector>

namespace tq::bench {

struct FileCall {
  enum Kind { open, fstat, write, pread, dup, close, unlink } kind;
  int fd = -1;          // the run's descriptor; for open and dup, the one returned
  int from = -1;        // dup: the descriptor copied
  std::string name;     // open, unlink
  int flags = 0;        // open
  long size = 0;        // write, pread: the bytes asked for
  long offset = 0;      // pread
};

// The calls a run of talquill on file makes on its own output files (those named after
// the file's stem), in order; none when strace is missing.
std::optional<std::vector<FileCall>> record_file_calls(const std::string& talquill, const std::string& file);

// Makes the calls again in the current directory and returns the milliseconds they took.
double replay_file_calls(const std::vector<FileCall>& calls);

}  // namespace tq::bench
