#include "indexfile/merge.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/failure.h"
#include "indexfile/indexline.h"
#include "indexfile/linewindow.h"
#include "indexfile/rundigest.h"
#include "indexfile/runmerge.h"
#include "platform/files.h"
#include "platform/syserror.h"

namespace tq {

namespace {

constexpr int status_merge_failed = 1;
constexpr std::size_t check_buffer = std::size_t{64} << 10;  // more than the longest line and its line end
constexpr std::uint64_t run_buffer_most = std::uint64_t{16} << 10;
constexpr std::uint64_t run_buffers_shared = std::uint64_t{16} << 20;  // among more than 1,024 runs
constexpr std::uint64_t read_room = 256;  // past a run's longest line and its line end: the next read
constexpr std::uint64_t line_end_room = 2;
constexpr std::uint64_t unknown_lines_buffer = std::uint64_t{8} << 10;  // a range's of merge_ranges

[[noreturn]] void fail(std::string message) { throw Failure(std::move(message), status_merge_failed); }

[[noreturn]] void fail_line(const MergeInput& in, std::size_t line_no, const LineCheck& c) {
  fail(in.name + ":" + std::to_string(line_no) + ":" + std::to_string(c.column) +
       ": not an index line: " + std::string(fault_text(c.fault)));
}

[[noreturn]] void fail_read(std::string_view name, const std::string& reason) {
  fail("cannot read " + std::string(name) + ": " + reason);
}

std::string memory_limit_text() { return std::to_string(merge_memory_limit >> 20) + " MB"; }

std::uint64_t per_run_cost() { return sizeof(RunStart) + sizeof(MergeRange) + RunMerge::cost_per_run(); }

// A run's read buffer: its share of the buffers, but room for its longest line and a
// read after it, and never more than the run.
std::uint64_t buffer_for(std::uint64_t run_bytes, std::size_t longest, std::uint64_t share) {
  return std::min(run_bytes, std::max(share, longest + line_end_room + read_room));
}

std::uint64_t share_for(std::uint64_t runs) {
  return std::min(run_buffer_most, run_buffers_shared / std::max<std::uint64_t>(runs, 1));
}

std::uint64_t run_end(const MergeInput& in, std::size_t r) {
  return r + 1 < in.runs.size() ? in.runs[r + 1].offset : in.checked;
}

// The same file under its name, of the length that was checked.
void expect_unchanged(const MergeInput& in) {
  const auto id = in.file.id();
  if (in.file.size() != in.checked || !id || file_id(in.name) != id) fail(in.name + " changed while it was read");
}

// Fills into from the range's start on, as far as the file goes.
std::size_t read_stretch(const MergeRange& r, std::span<char> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const auto got = r.file->read_at(r.begin + filled, into.subspan(filled));
    if (!got) fail_read(r.name, last_error_text());
    if (*got == 0) break;
    filled += *got;
  }
  return filled;
}

std::uint64_t range_bytes(const MergeRange& r) { return r.end - std::min(r.end, r.begin); }

// A range's read buffer: a run's when its longest line is known; for a range of unknown
// lines a small one, which grows for a longer line.
std::size_t range_buffer(const MergeRange& r, std::uint64_t share) {
  const std::uint64_t bytes = range_bytes(r);
  return static_cast<std::size_t>(r.longest > 0 ? buffer_for(bytes, r.longest, share)
                                                 : std::min({bytes, share, unknown_lines_buffer}));
}

bool is_whole(const MergeRange& r, std::uint64_t share) { return range_buffer(r, share) == range_bytes(r); }

// One past the last of the ranges from `first` on that each fit their buffers whole and
// follow each other in one file; first + 1 when the first does not fit whole.
std::size_t whole_ranges_end(std::span<const MergeRange> ranges, std::size_t first, std::uint64_t share) {
  std::size_t last = first + 1;
  if (!is_whole(ranges[first], share)) return last;
  while (last < ranges.size() && ranges[last].file == ranges[first].file &&
         ranges[last].begin == ranges[last - 1].end && is_whole(ranges[last], share)) {
    ++last;
  }
  return last;
}

}  // namespace

void find_runs(MergeInput& in) {
  in.runs.clear();
  const std::unique_ptr<char[]> buffer(new char[check_buffer]);  // not cleared: only what is read is looked at
  LineWindow window(in.file, 0, UINT64_MAX, std::span<char>(buffer.get(), check_buffer));
  char previous[word_len] = {};
  RunDigest digest;
  std::uint64_t need = 0;  // the least memory that merging the runs so far takes
  const auto close_run = [&](std::uint64_t end) {
    RunStart& run = in.runs.back();
    run.digest = digest.value();
    need += per_run_cost() + std::min(end - run.offset, run.longest + line_end_room + read_room);
    if (need > merge_memory_limit) {
      fail(in.name + ":" + std::to_string(run.line) + ": too many runs: merging them would take more than " +
           memory_limit_text());
    }
  };
  for (std::size_t line_no = 1;; ++line_no) {
    const std::uint64_t at = window.offset();
    const LineWindow::Got got = window.next();
    if (got == LineWindow::Got::end) break;
    if (got == LineWindow::Got::read_error) fail_read(in.name, last_error_text());
    if (got == LineWindow::Got::too_long) fail_line(in, line_no, LineCheck{LineFault::too_long, longest_index_line() + 1});
    const std::string_view line = window.line();
    const LineCheck c = check_index_line(line);
    if (c.fault != LineFault::none) fail_line(in, line_no, c);
    if (in.runs.empty() || std::memcmp(previous, line.data(), word_len) >= 0) {
      if (!in.runs.empty()) close_run(at);
      in.runs.push_back(RunStart{at, line_no, 0, 0});
      digest = RunDigest{};
    }
    digest.add_line(window.bytes());
    in.runs.back().longest = std::max(in.runs.back().longest, line.size());
    std::memcpy(previous, line.data(), word_len);
  }
  in.checked = window.offset();
  if (!in.runs.empty()) close_run(in.checked);
  in.runs.shrink_to_fit();  // the merge counts what each run holds
}

void merge_runs(std::span<MergeInput> inputs, const LineSink& sink) {
  std::uint64_t runs = 0;
  for (const MergeInput& in : inputs) runs += in.runs.size();
  const std::uint64_t share = share_for(runs);
  std::uint64_t buffers = 0;
  for (const MergeInput& in : inputs) {
    for (std::size_t r = 0; r < in.runs.size(); ++r) {
      buffers += buffer_for(run_end(in, r) - in.runs[r].offset, in.runs[r].longest, share);
    }
  }
  if (buffers + runs * per_run_cost() > merge_memory_limit) {
    fail("too many runs: merging the inputs would take more than " + memory_limit_text());
  }
  for (const MergeInput& in : inputs) expect_unchanged(in);  // since the checking pass
  std::vector<MergeRange> ranges;
  ranges.reserve(static_cast<std::size_t>(runs));
  for (const MergeInput& in : inputs) {
    for (std::size_t r = 0; r < in.runs.size(); ++r) {
      const RunStart& run = in.runs[r];
      ranges.push_back(MergeRange{in.name, &in.file, run.offset, run_end(in, r), run.longest, run.digest});
    }
  }
  merge_ranges(ranges, sink);
  for (const MergeInput& in : inputs) expect_unchanged(in);  // during the merge
}

void merge_ranges(std::span<const MergeRange> ranges, const LineSink& sink) {
  const std::uint64_t share = share_for(ranges.size());
  std::size_t buffers = 0;
  for (const MergeRange& r : ranges) buffers += range_buffer(r, share);
  std::vector<std::string_view> names;
  names.reserve(ranges.size());
  for (const MergeRange& r : ranges) names.push_back(r.name);
  RunMerge merge(names, ranges.size());
  const std::unique_ptr<char[]> arena(new char[buffers]);  // not cleared, as above
  char* free = arena.get();
  for (std::size_t i = 0; i < ranges.size();) {
    // Ranges that fit their buffers whole and follow each other in one file lie one after
    // another in the arena as in the file: one read fills them all, however many.
    const std::size_t last = whole_ranges_end(ranges, i, share);
    std::size_t stretch = 0;
    for (std::size_t k = i; k < last; ++k) stretch += range_buffer(ranges[k], share);
    std::size_t filled = is_whole(ranges[i], share) ? read_stretch(ranges[i], std::span<char>(free, stretch)) : 0;
    for (; i < last; ++i) {
      const MergeRange& r = ranges[i];
      const std::size_t size = range_buffer(r, share);
      const std::size_t got = std::min(filled, size);
      merge.add_run(*r.file, r.begin, r.end, std::span<char>(free, size), r.digest, r.longest == 0, got);
      filled -= got;
      free += size;
    }
  }
  merge.run(sink);
}

}  // namespace tq
