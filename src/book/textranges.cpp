/*
 * Cuts a text into ranges at word ends and reads one range at a time. count_ranges goes through
 * the text from its start, counting pages and publishing each range's start through RangeStarts,
 * where wait blocks a thread until its start is known. range_bytes reads on from such a start and
 * stops at the next range's cut. Both look for a cut with first_cut from the same nominal start,
 * and must go on agreeing: otherwise bytes between two ranges would be read twice or not at all.
 */
#include "book/textranges.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/failure.h"
#include "platform/syserror.h"
#include "words/letterrun.h"

namespace tq {

namespace {

constexpr char ctrl_z = 26;

[[noreturn]] void fail_read(const std::string& name) {
  throw Failure("cannot read " + name + ": " + last_error_text(), 1);
}

}  // namespace

bool ends_word(char c) { return static_cast<unsigned char>(c) < 0x80 && !joins_word(c); }

std::optional<std::size_t> first_cut(std::string_view bytes, char before) {
  if (ends_word(before)) return 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (ends_word(bytes[i])) return i + 1;
  }
  return std::nullopt;
}

void RangeStarts::tell(std::size_t range, const RangeStart& start) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    starts_[range] = start;
  }
  // Waiters for different ranges share told_, so waking just one could wake a thread whose range
  // is still untold.
  told_.notify_all();
}

void RangeStarts::end() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
  }
  told_.notify_all();
}

void RangeStarts::stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  told_.notify_all();
}

std::optional<RangeStart> RangeStarts::wait(std::size_t range) {
  std::unique_lock<std::mutex> hold(lock_);
  // After end() an untold range's empty slot is returned as none, while a start told earlier still
  // counts; stop() overrides even that.
  told_.wait(hold, [&] { return stopped_ || ended_ || starts_[range].has_value(); });
  if (stopped_) return std::nullopt;
  return starts_[range];
}

std::uint64_t nominal_start(std::uint64_t length, std::size_t ranges, std::size_t i) {
  // Gives length * i / ranges rounded down without forming length * i, which could overflow:
  // length 10, 4 ranges, i 3 gives 2 * 3 + 2 * 3 / 4 = 7.
  return length / ranges * i + length % ranges * i / ranges;
}

namespace {

// Tells the starts of the ranges that begin in bytes, which are at `at` in the text and
// follow `before`, their pages counted on from place up to each start; next is the
// first range not yet told.
void tell_starts_in(std::string_view bytes, std::uint64_t at, char before, std::uint64_t length,
                    const RunSettings& s, RangeStarts& starts, std::size_t& next, TextPlace& place) {
  std::size_t counted = 0;
  for (; next < starts.size(); ++next) {
    // A range whose nominal start lay in an earlier piece without a cut goes on looking from the
    // start of this one. Several ranges may so get the same start, and all but the last of them
    // are empty.
    const std::uint64_t from = std::max(nominal_start(length, starts.size(), next), at);
    if (from > at + bytes.size()) break;
    const auto skip = static_cast<std::size_t>(from - at);
    const std::optional<std::size_t> cut = first_cut(bytes.substr(skip), skip == 0 ? before : bytes[skip - 1]);
    if (!cut) break;
    count_pages(bytes.substr(counted, skip + *cut - counted), s, place);
    counted = skip + *cut;
    starts.tell(next, RangeStart{at + counted, place.pageno, place.lineno});
  }
  count_pages(bytes.substr(counted), s, place);
}

}  // namespace

TextPlace count_ranges(const SourceFile& source, const std::string& name, const RunSettings& s, std::size_t piece,
                       RangeStarts& starts, const std::function<bool()>& stop,
                       const std::function<void(const TextPlace&)>& progress) {
  const std::uint64_t length = source.size().value_or(0);
  TextPlace place;
  place.pageno = s.pageno;
  starts.tell(0, RangeStart{0, place.pageno, place.lineno});
  std::size_t next = 1;
  std::vector<char> buffer(piece);
  char before = ' ';
  for (std::uint64_t at = 0; !stop();) {
    const std::optional<std::size_t> got = source.read_at(at, buffer);
    if (!got) fail_read(name);
    if (*got == 0) break;
    place.bytes += *got;
    std::string_view bytes(buffer.data(), *got);
    const void* stop_byte = std::memchr(bytes.data(), ctrl_z, bytes.size());
    if (stop_byte) bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(stop_byte) - bytes.data()));
    tell_starts_in(bytes, at, before, length, s, starts, next, place);
    progress(place);
    if (stop_byte) break;
    // bytes is not empty here: an empty read and a Ctrl-Z have both left the loop.
    before = bytes.back();
    at += *got;
  }
  starts.end();
  return place;
}

ReadBytes range_bytes(const SourceFile& source, const std::string& name, std::uint64_t start,
                      std::optional<std::uint64_t> next_nominal) {
  // The byte before a range's start ends a word, or there is none.
  return [&source, name, at = start, next_nominal, ended = false, before = ' '](std::span<char> into) mutable {
    if (ended || into.empty()) return std::size_t{0};
    const std::optional<std::size_t> got = source.read_at(at, into);
    if (!got) fail_read(name);
    std::size_t n = *got;
    // With at 100, n 50 and a nominal start of 120, skip is 20; a cut of 5 leaves n at 25, and the
    // next call returns 0. Without a cut the whole piece is returned and the search resumes at the
    // next one, with before carrying its last byte over.
    if (n > 0 && next_nominal && std::max(*next_nominal, at) <= at + n) {
      const auto skip = static_cast<std::size_t>(std::max(*next_nominal, at) - at);
      const std::optional<std::size_t> cut =
          first_cut(std::string_view(into.data() + skip, n - skip), skip == 0 ? before : into[skip - 1]);
      if (cut) {
        n = skip + *cut;
        ended = true;
      }
    }
    if (n > 0) before = into[n - 1];
    at += n;
    return n;
  };
}

}  // namespace tq
