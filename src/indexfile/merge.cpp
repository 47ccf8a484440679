#include "indexfile/merge.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"
#include "indexfile/indexline.h"
#include "indexfile/indexline.h"
#include "indexfile/linereader.h"

namespace tq {

namespace {

constexpr int status_merge_failed = 1;

[[noreturn]] void fail_line(std::string_view program, const MergeInput& in, std::size_t line_no,
                            const LineCheck& c) {
  throw Failure(std::string(program) + ": " + in.name + ":" + std::to_string(line_no) + ":" + std::to_string(c.column) +
                    ": not an index line: " + std::string(fault_text(c.fault)) + "\n",
                status_merge_failed);
}

[[noreturn]] void fail_read(std::string_view program, const MergeInput& in) {
  throw Failure(std::string(program) + ": cannot read " + in.name + "\n", status_merge_failed);
}

// One run being merged: its current line, and the lines after it up to the next run.
struct RunCursor {
  std::string_view program;
  MergeInput* in;
  LineReader reader;
  std::size_t line_no;
  std::string line;
  bool has_line = false;

  void advance() {
    has_line = reader.next(line, longest_index_line());
    if (in->file.failed()) fail_read(program, *in);
    if (!has_line) return;
    ++line_no;
    // The file was checked whole before, but may have changed since.
    const LineCheck c = check_index_line(line);
    if (c.fault != LineFault::none) fail_line(program, *in, line_no, c);
  }
  std::string_view word() const { return word_field(line); }
};

std::vector<RunCursor> open_cursors(std::span<MergeInput> inputs, std::string_view program) {
  std::vector<RunCursor> cursors;
  for (MergeInput& in : inputs) {
    for (std::size_t r = 0; r < in.runs.size(); ++r) {
      const std::uint64_t end = r + 1 < in.runs.size() ? in.runs[r + 1].offset : in.checked;
      cursors.push_back(RunCursor{program, &in, LineReader(in.file, in.runs[r].offset, end), in.runs[r].line - 1, {}});
    }
  }
  for (RunCursor& c : cursors) c.advance();
  return cursors;
}

// The lowest word among the runs' current lines; empty when every run is done.
std::string_view lowest_word(const std::vector<RunCursor>& cursors) {
  std::string_view low;
  for (const RunCursor& c : cursors) {
    if (c.has_line && (low.empty() || c.word() < low)) low = c.word();
  }
  return low;
}

}  // namespace

void find_runs(MergeInput& in, std::string_view program) {
  LineReader reader(in.file, 0);
  std::string line;
  std::string previous;
  for (std::size_t line_no = 1;; ++line_no) {
    const std::uint64_t at = reader.offset();
    if (!reader.next(line, longest_index_line())) break;
    const LineCheck c = check_index_line(line);
    if (c.fault != LineFault::none) fail_line(program, in, line_no, c);
    if (in.runs.empty() || !(previous < word_field(line))) in.runs.push_back(RunStart{at, line_no});
    previous = word_field(line);
  }
  if (in.file.failed()) fail_read(program, in);
  in.checked = reader.offset();
}

void merge_word_lines(std::span<const std::string_view> lines, std::string& out) {
  std::vector<PageCursor> pages(lines.begin(), lines.end());
  bool first = true;
  for (;;) {
    const PageCursor* low = nullptr;
    for (const PageCursor& p : pages) {
      if (!p.done() && (!low || p.page() < low->page())) low = &p;
    }
    if (!low) break;
    const std::string page(low->page());
    if (first) {
      append_line_start(out, word_field(lines.front()), page);
      first = false;
    } else {
      append_further_page(out, page);
    }
    for (PageCursor& p : pages) {
      if (!p.done() && p.page() == page) p.next();
    }
  }
  out += index_line_end;
}

void merge_runs(std::span<MergeInput> inputs, std::string_view program, const LineSink& sink) {
  std::vector<RunCursor> cursors = open_cursors(inputs, program);
  std::vector<std::string_view> same_word;
  std::string out;
  for (;;) {
    const std::string word(lowest_word(cursors));
    if (word.empty()) break;
    same_word.clear();
    for (const RunCursor& c : cursors) {
      if (c.has_line && c.word() == word) same_word.push_back(c.line);
    }
    out.clear();
    merge_word_lines(same_word, out);
    sink(out);
    for (RunCursor& c : cursors) {
      if (c.has_line && c.word() == word) c.advance();
    }
  }
}

}  // namespace tq
