/*
 * Finds a word's line in sorted runs of index files by binary search over their bytes, with no
 * table of line starts. The word is padded with blanks to the width of the word field; in each run
 * the search jumps to a byte, moves on to the next line start and compares the field there. Bytes
 * come through one small block cache that replaces the block unused for longest. A file that no
 * longer matches its listed runs ends the lookup with a Failure.
 */
#include "print/lookup.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"
#include "common/wrec.h"
#include "indexfile/indexline.h"
#include "platform/syserror.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

}  // namespace

// A run ends where the next one begins, the last at in.checked. Pointers to the inputs are kept,
// so these must outlive the lookup and not move.
WordLookup::WordLookup(std::span<MergeInput> inputs) : blocks_(block_count) {
  for (MergeInput& in : inputs) {
    for (std::size_t r = 0; r < in.runs.size(); ++r) {
      const std::uint64_t end = r + 1 < in.runs.size() ? in.runs[r + 1].offset : in.checked;
      runs_.push_back(Run{&in, in.runs[r].offset, end});
    }
  }
}

void WordLookup::changed(const MergeInput& in) const {
  throw Failure(in.name + " changed while it was read", status_failed);
}

// The reference is good only until the next call, which may refill the same slot, so callers copy
// what they need first. Slots not yet filled have used 0 and are taken first.
const WordLookup::Block& WordLookup::block(MergeInput& in, std::uint64_t number) {
  ++clock_;
  Block* oldest = &blocks_.front();
  for (Block& b : blocks_) {
    if (b.in == &in && b.number == number) {
      b.used = clock_;
      return b;
    }
    if (b.used < oldest->used) oldest = &b;
  }
  oldest->in = &in;
  oldest->number = number;
  oldest->used = clock_;
  const auto got = in.file.read_at(number * block_size, std::span<char>(oldest->bytes.data(), block_size));
  if (!got) {
    // The slot already bears the new number without its bytes; left so, a later call would take it
    // for a hit.
    oldest->in = nullptr;
    throw Failure("cannot read " + in.name + ": " + last_error_text(), status_failed);
  }
  oldest->len = *got;
  return *oldest;
}

std::uint64_t WordLookup::next_line(MergeInput& in, std::uint64_t offset, std::uint64_t end) {
  while (offset < end) {
    const Block& b = block(in, offset / block_size);
    const std::size_t from = static_cast<std::size_t>(offset % block_size);
    if (from >= b.len) changed(in);  // the file is shorter than when it was checked
    const std::size_t upto = static_cast<std::size_t>(std::min<std::uint64_t>(b.len, from + (end - offset)));
    const void* lf = std::memchr(b.bytes.data() + from, '\n', upto - from);
    if (lf) return offset + static_cast<std::uint64_t>(static_cast<const char*>(lf) - (b.bytes.data() + from)) + 1;
    // No line feed here, so go on in the next block: offset 5000 is byte 904 of block 1 and moves
    // to 8192, unless end comes sooner.
    offset += upto - from;
  }
  return end;
}

bool WordLookup::field_at(MergeInput& in, std::uint64_t offset, std::uint64_t end, std::string& field) {
  field.clear();
  if (end - offset < word_len) return false;
  while (field.size() < word_len) {
    const Block& b = block(in, offset / block_size);
    const std::size_t from = static_cast<std::size_t>(offset % block_size);
    if (from >= b.len) return false;
    const std::size_t take = std::min(b.len - from, word_len - field.size());
    field.append(b.bytes.data() + from, take);
    offset += take;
  }
  return true;
}

void WordLookup::read_line(MergeInput& in, std::uint64_t offset, std::uint64_t end, std::string& line) {
  const std::uint64_t next = next_line(in, offset, end);
  std::uint64_t len = next - offset;
  // Checked before the buffer grows; the 2 is for CR and LF.
  if (len > longest_index_line() + 2) changed(in);
  line.resize(static_cast<std::size_t>(len));
  for (std::size_t done = 0; done < line.size();) {
    const Block& b = block(in, (offset + done) / block_size);
    const std::size_t from = static_cast<std::size_t>((offset + done) % block_size);
    if (from >= b.len) changed(in);
    const std::size_t take = std::min(b.len - from, line.size() - done);
    std::memcpy(line.data() + done, b.bytes.data() + from, take);
    done += take;
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (check_index_line(line).fault != LineFault::none) changed(in);
}

// Lines that start before lo have words below the one looked for, the line at hi (or
// the run's end) one above it; a step halves the bytes between them, a line at a time.
bool WordLookup::find_in_run(const Run& run, std::string_view field, std::uint64_t& at) {
  MergeInput& in = *run.in;
  if (run.begin >= run.end) return false;
  if (!field_at(in, run.begin, run.end, field_)) changed(in);
  // The first line settles words at or below its own, and otherwise gives lo a line known to be
  // below the word.
  if (field_ >= field) {
    at = run.begin;
    return field_ == field;
  }
  std::uint64_t lo = run.begin;
  std::uint64_t hi = run.end;
  for (;;) {
    // With lo 0, hi 1000 and a line feed at 529, the search from byte 500 compares the line at
    // 530. A start is past lo and below hi, so each step narrows the range.
    const std::uint64_t start = next_line(in, lo + (hi - lo) / 2, hi);
    if (start >= hi) break;
    if (!field_at(in, start, hi, field_)) changed(in);
    if (field_ == field) {
      at = start;
      return true;
    }
    (field_ < field ? lo : hi) = start;
  }
  // No line starts in the second half: the few lines left are read one after another.
  for (std::uint64_t p = next_line(in, lo, hi); p < hi; p = next_line(in, p, hi)) {
    if (!field_at(in, p, hi, field_)) changed(in);
    if (field_ >= field) {
      at = p;
      return field_ == field;
    }
  }
  return false;
}

bool WordLookup::find(std::string_view word, std::vector<std::string_view>& lines) {
  lines.clear();
  if (word.empty() || word.size() > word_len) return false;
  std::string field(word);
  field.resize(word_len, ' ');
  std::size_t n = 0;
  for (const Run& run : runs_) {
    std::uint64_t at = 0;
    if (!find_in_run(run, field, at)) continue;
    if (found_.size() <= n) found_.emplace_back();
    read_line(*run.in, at, run.end, found_[n++]);
  }
  // Views are made once all lines are read: found_ may move its strings as it grows, which could
  // leave earlier views dangling.
  for (std::size_t i = 0; i < n; ++i) lines.push_back(found_[i]);
  return n > 0;
}

// Stops at the first run with the word and reads no whole line, so found_ keeps the lines of the
// last find.
bool WordLookup::has(std::string_view word) {
  if (word.empty() || word.size() > word_len) return false;
  std::string field(word);
  field.resize(word_len, ' ');
  std::uint64_t at = 0;
  for (const Run& run : runs_) {
    if (find_in_run(run, field, at)) return true;
  }
  return false;
}

}  // namespace tq
