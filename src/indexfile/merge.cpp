#include "indexfile/merge.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/crew.h"
#include "common/failure.h"
#include "common/helpers.h"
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

// What a check of the lines that begin in one stretch of a file found. Each part of
// its lines that ascends by word is a piece, with its digest; whether its first piece
// goes on with the run before it, the stretches' meeting decides.
struct CheckedStretch {
  struct Piece {
    std::uint64_t offset = 0;  // of its first line
    std::size_t line = 0;      // its first line's number within the stretch, from 1
    RunDigest digest;
    std::size_t longest = 0;
  };
  enum class Fault : std::uint8_t { none, line, read };
  std::uint64_t from = 0;   // the stretch holds the lines that begin at or after from
  std::uint64_t until = 0;  // and before until
  std::uint64_t end = 0;    // where the line after its last begins
  std::size_t lines = 0;    // checked and sound
  std::vector<Piece> pieces;
  char first_word[word_len] = {};
  char last_word[word_len] = {};
  Fault fault = Fault::none;  // at the line after the sound ones
  LineCheck check;            // a line fault
  std::string reason;         // a read error's
};

// Reads up to the first line that begins at or after `from`. False when there is none:
// the file ends first, or the line there is too long, which the stretch it begins in
// meets; a read error is the stretch's own.
bool skip_to_line_start(LineWindow& window, CheckedStretch& s) {
  if (s.from == 0) return true;
  const LineWindow::Got got = window.next();
  if (got == LineWindow::Got::read_error) {
    s.fault = CheckedStretch::Fault::read;
    s.reason = last_error_text();
  }
  return got == LineWindow::Got::line;
}

void check_stretch(const InputFile& file, CheckedStretch& s) {
  const std::unique_ptr<char[]> buffer(new char[check_buffer]);  // not cleared: only what is read is looked at
  LineWindow window(file, s.from - (s.from > 0), UINT64_MAX, std::span<char>(buffer.get(), check_buffer));
  if (!skip_to_line_start(window, s)) {
    s.end = window.offset();
    return;
  }
  for (; window.offset() < s.until; ++s.lines) {
    const std::uint64_t at = window.offset();
    const LineWindow::Got got = window.next();
    if (got == LineWindow::Got::end) break;
    if (got == LineWindow::Got::read_error) {
      s.fault = CheckedStretch::Fault::read;
      s.reason = last_error_text();
    } else if (got == LineWindow::Got::too_long) {
      s.fault = CheckedStretch::Fault::line;
      s.check = LineCheck{LineFault::too_long, longest_index_line() + 1};
    } else {
      s.check = check_index_line(window.line());
      if (s.check.fault != LineFault::none) s.fault = CheckedStretch::Fault::line;
    }
    if (s.fault != CheckedStretch::Fault::none) break;
    const std::string_view line = window.line();
    if (s.lines == 0 || std::memcmp(s.last_word, line.data(), word_len) >= 0) {
      s.pieces.push_back(CheckedStretch::Piece{at, s.lines + 1, RunDigest{}, 0});
    }
    if (s.lines == 0) std::memcpy(s.first_word, line.data(), word_len);
    s.pieces.back().digest.add_line(window.bytes());
    s.pieces.back().longest = std::max(s.pieces.back().longest, line.size());
    std::memcpy(s.last_word, line.data(), word_len);
  }
  s.end = window.offset();
}

// The stretches' findings in the order of the file, as one pass over it would have met
// them: its runs, and the first fault or the first run too many.
void take_stretches(MergeInput& in, const std::vector<CheckedStretch>& stretches) {
  in.runs.clear();
  std::uint64_t need = 0;  // the least memory that merging the runs so far takes
  RunDigest digest;        // of the last run's lines so far
  const auto close_run = [&](std::uint64_t end) {
    RunStart& run = in.runs.back();
    run.digest = digest.value();
    need += per_run_cost() + std::min(end - run.offset, run.longest + line_end_room + read_room);
    if (need > merge_memory_limit) {
      fail(in.name + ":" + std::to_string(run.line) + ": too many runs: merging them would take more than " +
           memory_limit_text());
    }
  };
  std::size_t before = 0;          // the lines of the stretches before
  const char* previous = nullptr;  // the word of the last line before
  for (const CheckedStretch& s : stretches) {
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
      const CheckedStretch::Piece& p = s.pieces[i];
      if (i > 0 || !previous || std::memcmp(previous, s.first_word, word_len) >= 0) {
        if (!in.runs.empty()) close_run(p.offset);
        in.runs.push_back(RunStart{p.offset, before + p.line, 0, 0});
        digest = RunDigest{};
      }
      digest.append(p.digest);
      in.runs.back().longest = std::max(in.runs.back().longest, p.longest);
    }
    if (s.fault == CheckedStretch::Fault::read) fail_read(in.name, s.reason);
    if (s.fault == CheckedStretch::Fault::line) fail_line(in, before + s.lines + 1, s.check);
    if (s.lines > 0) previous = s.last_word;
    before += s.lines;
  }
  in.checked = stretches.back().end;
  if (!in.runs.empty()) close_run(in.checked);
  in.runs.shrink_to_fit();  // the merge counts what each run holds
  in.pieces.clear();
  if (in.runs.size() != 1 || stretches.size() < 2) return;
  for (const CheckedStretch& s : stretches) {
    if (!s.pieces.empty()) in.pieces.push_back(RunPiece{s.pieces.front().offset, s.pieces.front().digest.value()});
  }
}

}  // namespace

void expect_unchanged(const MergeInput& in) {
  const auto id = in.file.id();
  if (in.file.size() != in.checked || !id || file_id(in.name) != id) fail(in.name + " changed while it was read");
}

void find_runs(MergeInput& in, Helpers* helpers, std::uint64_t stretch_bytes) {
  const std::uint64_t size = in.file.size().value_or(0);
  const std::uint64_t count =
      helpers ? std::max<std::uint64_t>(size / std::max<std::uint64_t>(stretch_bytes, 1), 1) : 1;
  std::vector<CheckedStretch> stretches(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    stretches[k].from = size * k / count;
    stretches[k].until = k + 1 < stretches.size() ? size * (k + 1) / count : UINT64_MAX;
  }
  FirstFailure failure;
  const auto check = [&](std::size_t k) { failure.guard([&] { check_stretch(in.file, stretches[k]); }); };
  if (count > 1) {
    helpers->share(stretches.size(), check);
  } else {
    check(0);
  }
  failure.rethrow();
  take_stretches(in, stretches);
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

void merge_piece(const MergeInput& in, std::size_t k, const LineSink& sink) {
  const std::uint64_t end = k + 1 < in.pieces.size() ? in.pieces[k + 1].offset : in.checked;
  const MergeRange range{in.name, &in.file, in.pieces[k].offset, end, in.runs.front().longest, in.pieces[k].digest};
  merge_ranges(std::span<const MergeRange>(&range, 1), sink);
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
