#pragma once
// The part indexes merged into the index a share at a time, a share being the lines of
// some groups of words one after another (book/twoletters.h): a share's lines are in a
// stretch of each part file that has any, and the stretches are merged by the merge
// engine (indexfile/merge.h), as tqmerge merges index files.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/twoletters.h"
#include "common/wrec.h"
#include "platform/inputfile.h"
#include "platform/workdir.h"

namespace tq {

// Bytes of a file in the working directory that are index lines of one share; or, with
// no path, the lines themselves held in memory (begin 0, end their length).
struct Stretch {
  std::string path{};
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool made_here = false;  // a merge's own file, removed once merged further
  std::string held{};
  const InputFile* file = nullptr;  // the file at path opened already, when it is
};

// The stretches' lines merged into a new file at path, and when group_at is given, where
// each group's lines start there, and at [word_groups] where the file ends.
Stretch merge_into(std::span<const Stretch> group, const std::string& path, const std::string& target,
                   std::array<std::uint64_t, word_groups + 1>* group_at = nullptr);

// The stretches of one share (numbered from 0, for the names of its files) merged into
// one. More than merge_fan_in are merged a group at a time first, each group into a file
// of its own, until they are few enough; a single stretch is already merged. target:
// what a failed write is reported about.
Stretch merge_share(std::size_t share, std::vector<Stretch> stretches, const WorkDir& dir, const std::string& target);

// The bytes of the stretches, in order, in a new file at path, each stretch copied to its
// place there by one of up to `threads` (at most copy_jobs) threads at once; a merge's own
// file is removed once copied. A failed write is reported about output, a failed read
// about target.
void write_stretches(const std::vector<Stretch>& stretches, const std::string& path, const std::string& output,
                     const std::string& target, unsigned threads);

// The bytes of the stretches, in order, to out, a piece at a time. target: what a failed
// read is reported about.
void copy_stretches(const std::vector<Stretch>& stretches, const std::string& target,
                    const std::function<void(std::string_view)>& out);

}  // namespace tq
