#pragma once
// The steps the front ends of tqmerge, tqprint and tqbook share: their index files
// opened, and standard output when it is the job (an index, a usage or help text): a
// failure to write it is a failure of the command, as in GNU tools, and a failure once
// the job has begun to write leaves nothing that passes for a whole result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "indexfile/merge.h"
#include "platform/fileid.h"

namespace tq {

// Writes text that is the whole of a command's work; status 0, or a failure when
// standard output is closed or cannot take it.
int print_job(std::string_view text);

// The index files a command reads, each opened once; one that cannot be opened fails
// the command, with its name and the system's reason.
std::vector<MergeInput> open_inputs(const std::vector<std::string>& files);

// The index written onto a file it is made from would change that file while it is
// read, or lose it: standard output that is the file (what: "the input", "the terms
// file") fails the command. Only an ordinary file can be one of them.
void refuse_output_onto(const std::optional<FileId>& file, std::string_view what, std::string_view name);

// The index a command writes to standard output.
class OutputJob {
 public:
  // program: for the line that marks an incomplete index.
  explicit OutputJob(std::string_view program);
  void write(std::string_view text);
  // The failure f, met after the job began: an ordinary file is cut back to its length
  // before the job; what went to a pipe or a terminal stays, and the message then says
  // that it is not the whole index.
  Failure taken_back(const Failure& f);
  // After the last write: what is buffered goes out, or the job fails, taken back.
  void finish();

 private:
  std::string program_;
  std::optional<std::uint64_t> start_;  // standard output's length before, when a file
  bool wrote_ = false;
};

}  // namespace tq
