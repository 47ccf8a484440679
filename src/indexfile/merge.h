#pragma once
// Merging index files into one index. Each file holds one or more runs' indexes, one
// after another: a run's lines ascend by word, so a line whose word does not come after
// the one before it starts the next run. The runs of all files are merged by word, and
// the pages of a word's lines by page string, as the sort phase orders them.
//
// Memory: for every run, about 250 bytes and a read buffer that holds its longest line
// (16 KB, shared out among the runs once they are more than 1,024, but never less than
// the run's longest line and never more than the run); an input that would need more
// than merge_memory_limit in all is refused before anything is merged. A file is held
// open once for all its runs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/helpers.h"
#include "platform/inputfile.h"

namespace tq {

inline constexpr std::uint64_t merge_memory_limit = std::uint64_t{128} << 20;

struct RunStart {
  std::uint64_t offset = 0;   // of its first line
  std::size_t line = 0;       // its first line's number in the file, from 1
  std::uint64_t digest = 0;   // of its lines' bytes as they were checked (rundigest.h)
  std::size_t longest = 0;    // the length of its longest line, without the line end
};

// A stretch of an input of one run, as a checking pass in stretches read it.
struct RunPiece {
  std::uint64_t offset = 0;  // of its first line
  std::uint64_t digest = 0;  // of its lines' bytes
};

struct MergeInput {
  std::string name;  // as given: for messages, and to tell that it still names the file
  InputFile file;
  std::vector<RunStart> runs;
  // An input of one run checked in stretches: its pieces in order, one a stretch, for
  // threads that read it a piece each (merge_piece); else none.
  std::vector<RunPiece> pieces;
  std::uint64_t checked = 0;  // the bytes find_runs read: the file's length then
};

// Takes each merged index line, with its line end, in the order of the index.
using LineSink = std::function<void(std::string_view line)>;

// The bytes of an input that are worth a stretch of the checking pass of their own.
inline constexpr std::uint64_t check_stretch_bytes = std::uint64_t{64} << 10;

// Reads every line of the input and finds where its runs start. A line that is not an
// index line, or a read error, ends the program with a failure naming the file and the
// line ("a.tql:7:22: not an index line: ..."); so does an input of more runs than
// merge_memory_limit allows. With helpers, an input of several stretch_bytes is checked
// in stretches of about that size by all the threads at once, each thread with a buffer
// of 64 KB: each checks the lines that begin in its stretch, and the lines where two
// stretches meet are compared as the stretches are put together in order, which meets
// the same first fault and gives the same runs (their digests too) as one pass.
void find_runs(MergeInput& in, Helpers* helpers = nullptr, std::uint64_t stretch_bytes = check_stretch_bytes);

// The index of all the inputs' runs (after find_runs on each), a line at a time to
// sink. The merge reads each run again, and an input that is not what find_runs read
// (another file under its name, another length, other bytes in a run) ends it with
// "NAME changed while it was read"; lines may have gone to sink by then, which the
// caller must then take back or mark as incomplete. The inputs' runs together must fit
// merge_memory_limit, else nothing is merged.
void merge_runs(std::span<MergeInput> inputs, const LineSink& sink);

// The lines of in.pieces[k] as merge_runs gives them (after find_runs), each piece held
// to the run's longest line and to its own digest; the caller holds the input to
// expect_unchanged before the first piece and after the last, as merge_runs does. No
// state outside the call: threads may read pieces at once.
void merge_piece(const MergeInput& in, std::size_t k, const LineSink& sink);
// The input under its name is still the file find_runs read, of the same length: else
// "NAME changed while it was read".
void expect_unchanged(const MergeInput& in);

// A stretch of an open index file that holds one run: index lines in ascending order of
// their words. A file the caller wrote itself needs no checking pass: only name, file,
// begin and end are given. After a checking pass (find_runs) its longest line and its
// digest are known too, and the merge holds it to them.
struct MergeRange {
  std::string_view name;  // for messages
  const InputFile* file = nullptr;
  std::uint64_t begin = 0;  // where its first line starts
  std::uint64_t end = 0;    // just past its last line end
  std::size_t longest = 0;  // the length of its longest line; 0 when not known
  std::optional<std::uint64_t> digest = std::nullopt;  // of its lines' bytes (rundigest.h), when known
};

// The index of the ranges' lines, a line at a time to sink, each range read once: what
// merge_runs does after its checks. Memory: for every range about 250 bytes and a read
// buffer; for a range of unknown lines 8 KB (never more than the range), and besides
// it, once it meets a longer line, a buffer that holds the longest line there is (about
// 55 KB); for a range whose longest line is known, the buffer merge_runs gives a run. No state
// outside the call: threads may merge at once, also ranges of one InputFile. A range that
// ends early, a line too short for an index line, a word not after the one before it in
// its range, a longer line or another digest than the range's known ones, end it with
// "NAME changed while it was read", a read error with "cannot read NAME: REASON".
void merge_ranges(std::span<const MergeRange> ranges, const LineSink& sink);

}  // namespace tq
