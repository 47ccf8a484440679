#pragma once
// Merging index files into one index. Each file holds one or more runs' indexes, one
// after another: a run's lines ascend by word, so a line whose word does not come after
// the one before it starts the next run. The runs of all files are merged by word, and
// the pages of a word's lines by page string, as the sort phase orders them.
//
// Memory: for every run, one line (at most longest_index_line() bytes) and its read
// buffer; a file is held open once for all its runs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inputfile.h"

namespace tq {

struct RunStart {
  std::uint64_t offset = 0;  // of its first line
  std::size_t line = 0;      // its first line's number in the file, from 1
};

struct MergeInput {
  std::string name;  // as given, for messages
  InputFile file;
  std::vector<RunStart> runs;
  std::uint64_t checked = 0;  // the bytes find_runs read: lines added later are not merged
};

// Takes each merged index line, with its line end, in the order of the index.
using LineSink = std::function<void(std::string_view line)>;

// Reads every line of the input and finds where its runs start. A line that is not an
// index line, or a read error, ends the program with a message naming the program, the
// file and the line ("tqmerge: a.tql:7:22: not an index line: ...").
void find_runs(MergeInput& in, std::string_view program);

// The index of all the inputs' runs, a line at a time to sink.
void merge_runs(std::span<MergeInput> inputs, std::string_view program, const LineSink& sink);

// The index line (with its line end) of lines that are all of one word, each checked:
// every page of any of them once, in ascending order of page strings.
void merge_word_lines(std::span<const std::string_view> lines, std::string& out);

}  // namespace tq
