#include "indexfile/merge.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/failure.h"
#include "indexfile/indexline.h"
#include "indexfile/linewindow.h"
#include "indexfile/rundigest.h"
#include "indexfile/runmerge.h"
#include "indexfile/wordmerge.h"
#include "platform/files.h"

namespace tq {

namespace {

constexpr int status_merge_failed = 1;
constexpr std::size_t check_buffer = std::size_t{64} << 10;  // more than the longest line and its line end
constexpr std::uint64_t run_buffer_most = std::uint64_t{16} << 10;
constexpr std::uint64_t run_buffers_shared = std::uint64_t{16} << 20;  // among more than 1,024 runs
constexpr std::uint64_t read_room = 256;  // past a run's longest line and its line end: the next read
constexpr std::uint64_t line_end_room = 2;

[[noreturn]] void fail(std::string message) { throw Failure(std::move(message), status_merge_failed); }

[[noreturn]] void fail_line(std::string_view program, const MergeInput& in, std::size_t line_no, const LineCheck& c) {
  fail(std::string(program) + ": " + in.name + ":" + std::to_string(line_no) + ":" + std::to_string(c.column) +
       ": not an index line: " + std::string(fault_text(c.fault)) + "\n");
}

[[noreturn]] void fail_read(std::string_view program, const MergeInput& in) {
  fail(std::string(program) + ": cannot read " + in.name + "\n");
}

std::string memory_limit_text() { return std::to_string(merge_memory_limit >> 20) + " MB"; }

std::uint64_t per_run_cost() { return sizeof(RunStart) + RunMerge::cost_per_run(); }

// A run's read buffer: its share of the buffers, but room for its longest line and a
// read after it, and never more than the run.
std::uint64_t buffer_for(std::uint64_t run_bytes, std::size_t longest, std::uint64_t share) {
  return std::min(run_bytes, std::max(share, longest + line_end_room + read_room));
}

std::uint64_t share_for(std::uint64_t runs) { return std::min(run_buffer_most, run_buffers_shared / std::max<std::uint64_t>(runs, 1)); }

std::uint64_t run_end(const MergeInput& in, std::size_t r) {
  return r + 1 < in.runs.size() ? in.runs[r + 1].offset : in.checked;
}

// The same file under its name, of the length that was checked.
void expect_unchanged(const MergeInput& in, std::string_view program) {
  const auto id = in.file.id();
  if (in.file.size() != in.checked || !id || file_id(in.name) != id) {
    fail(std::string(program) + ": " + in.name + " changed while it was read\n");
  }
}

// Fills into from offset on, as far as the file goes.
std::size_t read_stretch(const MergeInput& in, std::uint64_t offset, std::span<char> into, std::string_view program) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const auto got = in.file.try_read_at(offset + filled, into.subspan(filled));
    if (!got) fail_read(program, in);
    if (*got == 0) break;
    filled += *got;
  }
  return filled;
}

}  // namespace

void find_runs(MergeInput& in, std::string_view program) {
  in.runs.clear();
  const auto buffer = std::make_unique_for_overwrite<char[]>(check_buffer);
  LineWindow window(in.file, 0, UINT64_MAX, std::span<char>(buffer.get(), check_buffer));
  char previous[word_len] = {};
  RunDigest digest;
  std::uint64_t need = 0;  // the least memory that merging the runs so far takes
  const auto close_run = [&](std::uint64_t end) {
    RunStart& run = in.runs.back();
    run.digest = digest.value();
    need += per_run_cost() + std::min(end - run.offset, run.longest + line_end_room + read_room);
    if (need > merge_memory_limit) {
      fail(std::string(program) + ": " + in.name + ":" + std::to_string(run.line) +
           ": too many runs: merging them would take more than " + memory_limit_text() + "\n");
    }
  };
  for (std::size_t line_no = 1;; ++line_no) {
    const std::uint64_t at = window.offset();
    const LineWindow::Got got = window.next();
    if (got == LineWindow::Got::end) break;
    if (got == LineWindow::Got::read_error) fail_read(program, in);
    if (got == LineWindow::Got::too_long) {
      fail_line(program, in, line_no, LineCheck{LineFault::too_long, longest_index_line() + 1});
    }
    const std::string_view line = window.line();
    const LineCheck c = check_index_line(line);
    if (c.fault != LineFault::none) fail_line(program, in, line_no, c);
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

void merge_runs(std::span<MergeInput> inputs, std::string_view program, const LineSink& sink) {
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
    fail(std::string(program) + ": too many runs: merging the inputs would take more than " + memory_limit_text() +
         "\n");
  }
  for (const MergeInput& in : inputs) expect_unchanged(in, program);  // since the checking pass
  std::vector<std::string_view> names;
  for (const MergeInput& in : inputs) names.push_back(in.name);
  RunMerge merge(program, names, static_cast<std::size_t>(runs), false);
  const auto arena = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(buffers));
  char* free = arena.get();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const MergeInput& in = inputs[i];
    const auto size_of = [&](std::size_t r) {
      return static_cast<std::size_t>(buffer_for(run_end(in, r) - in.runs[r].offset, in.runs[r].longest, share));
    };
    const auto whole = [&](std::size_t r) { return size_of(r) == run_end(in, r) - in.runs[r].offset; };
    for (std::size_t r = 0; r < in.runs.size();) {
      // Runs that fit their buffers whole lie one after another in the arena as in the
      // file: one read fills them all, however many they are.
      std::size_t last = r + 1;
      std::size_t stretch = size_of(r);
      if (whole(r)) {
        for (; last < in.runs.size() && whole(last); ++last) stretch += size_of(last);
      }
      std::size_t filled = whole(r) ? read_stretch(in, in.runs[r].offset, std::span<char>(free, stretch), program) : 0;
      for (; r < last; ++r) {
        const std::size_t size = size_of(r);
        const std::size_t got = std::min(filled, size);
        merge.add_run(in.file, static_cast<std::uint32_t>(i), in.runs[r].offset, run_end(in, r),
                      std::span<char>(free, size), in.runs[r].digest, got);
        filled -= got;
        free += size;
      }
    }
  }
  merge.run(sink);
  for (const MergeInput& in : inputs) expect_unchanged(in, program);  // during the merge
}

void merge_ranges(std::span<const MergeRange> ranges, std::string_view program, const LineSink& sink) {
  const auto buffer_of = [](const MergeRange& r) {
    return static_cast<std::size_t>(std::min(r.end - std::min(r.end, r.begin), run_buffer_most));
  };
  std::size_t buffers = 0;
  for (const MergeRange& r : ranges) buffers += buffer_of(r);
  std::vector<std::string_view> names;
  names.reserve(ranges.size());
  for (const MergeRange& r : ranges) names.push_back(r.name);
  RunMerge merge(program, names, ranges.size(), true);
  const auto arena = std::make_unique_for_overwrite<char[]>(buffers);
  char* free = arena.get();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const MergeRange& r = ranges[i];
    merge.add_run(*r.file, static_cast<std::uint32_t>(i), r.begin, r.end, std::span<char>(free, buffer_of(r)),
                  std::nullopt);
    free += buffer_of(r);
  }
  merge.run(sink);
}

void merge_word_lines(std::span<const std::string_view> lines, std::string& out) {
  WordMerger merger;
  merger.merge(lines, out);
}

}  // namespace tq
