/*
 * Cuts a text into ranges at word ends and works out the page and line each starts on, though the
 * ranges are counted apart. The offset from nominal_start goes through range_start to count_range;
 * RangeCounts passes the result between threads, and carry_over applies the earlier ranges' counts
 * in order. first_cut decides both where a range starts and where the one before it ends, so
 * neighbours meet unless a Ctrl-Z comes first. Range readers pass read_at their own offsets, while
 * whole_source reads in sequence.
 */
#include "words/textranges.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/failure.h"
#include "platform/syserror.h"
#include "words/letterrun.h"
#include "words/pagecount.h"

namespace tq {

namespace {

constexpr char ctrl_z = 26;

[[noreturn]] void fail_read(const std::string& name) {
  throw Failure("cannot read " + name + ": " + last_error_text(), 1);
}

}  // namespace

void count_pages(std::string_view bytes, const RunSettings& s, TextPlace& place) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // Fast because the bytes that count are few and memchr finds them many at a step; the
  // next form feed is looked for again only once it is passed.
  if (!s.lines_flag && place.lines < lines_noted) {
    place.lines += static_cast<std::uint64_t>(std::count(p, end, '\n'));
  }
  // Empty bytes leave the flag as the piece before set it; otherwise only a page end on the very
  // last byte sets it again.
  if (p != end) place.page_just_begun = false;
  const char* feed = static_cast<const char*>(std::memchr(p, '\f', bytes.size()));
  if (!feed) feed = end;
  while (p != end) {
    const char* next = feed;
    if (s.lines_flag) {
      const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(feed - p));
      if (newline) next = static_cast<const char*>(newline);
    }
    if (next == end) break;
    if (count_page_byte(*next, s, place.pageno, place.lineno)) {
      ++place.pages;
      place.page_just_begun = next + 1 == end;
    }
    p = next + 1;
    if (next == feed) {
      feed = static_cast<const char*>(std::memchr(p, '\f', static_cast<std::size_t>(end - p)));
      if (!feed) feed = end;
    }
  }
}

ReadBytes whole_source(SourceFile& source, const std::string& name) {
  return [&source, name](std::span<char> into) {
    const std::size_t got = source.read(into);
    if (source.failed()) throw Failure("cannot read " + name + ": " + source.reason(), 1);
    return got;
  };
}

// Rounded up, then kept from 1 to jobs: 300000 bytes make 3 workers, or 2 when jobs is 2, and an
// empty text still gets 1. jobs must be at least 1 for clamp.
unsigned range_workers(std::optional<std::uint64_t> length, unsigned jobs) {
  if (!length) return jobs;
  return static_cast<unsigned>(std::clamp<std::uint64_t>((*length + text_per_worker - 1) / text_per_worker, 1, jobs));
}

// Without the cast, a signed char from 0x80 up would be negative and pass the test, and a cut
// could fall inside a UTF-8 character.
bool ends_word(char c) { return static_cast<unsigned char>(c) < 0x80 && !joins_word(c); }

std::optional<std::size_t> first_cut(std::string_view bytes, char before) {
  if (ends_word(before)) return 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (ends_word(bytes[i])) return i + 1;
  }
  return std::nullopt;
}

// The floor of length * i / ranges, without forming length * i, which could overflow. With length
// 10 and 3 ranges, range 2 gets 3 * 2 + 1 * 2 / 3 = 6.
std::uint64_t nominal_start(std::uint64_t length, std::size_t ranges, std::size_t i) {
  return length / ranges * i + length % ranges * i / ranges;
}

std::uint64_t range_start(const SourceFile& source, const std::string& name, std::uint64_t nominal) {
  std::array<char, 4096> piece;
  // One byte early, since whether nominal itself is a cut depends on the byte before it; a nominal
  // of 0 would wrap around here.
  std::uint64_t at = nominal - 1;
  std::optional<char> before;
  for (;;) {
    const std::optional<std::size_t> got = source.read_at(at, piece);
    if (!got) fail_read(name);
    if (*got == 0) return at;
    std::string_view bytes(piece.data(), *got);
    if (!before) {
      before = bytes.front();
      bytes.remove_prefix(1);
      ++at;
    }
    if (const std::optional<std::size_t> cut = first_cut(bytes, *before)) return at + *cut;
    if (!bytes.empty()) before = bytes.back();
    at += bytes.size();
  }
}

namespace {

std::uint64_t newlines_in(std::string_view bytes) {
  return static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Counts bytes, the next of the range; from_feed: the place from its first form feed on.
void count_piece(std::string_view bytes, const RunSettings& s, RangeCount& c, TextPlace& from_feed) {
  if (bytes.empty()) return;
  c.last = bytes.back();
  if (!s.lines_flag && c.newlines < lines_noted) c.newlines += newlines_in(bytes);
  if (c.feed) return count_pages(bytes, s, from_feed);
  const std::size_t feed = bytes.find('\f');
  if (s.lines_flag) c.newlines_before_feed += newlines_in(bytes.substr(0, feed));
  if (feed == std::string_view::npos) return;
  c.feed = true;
  count_pages(bytes.substr(feed), s, from_feed);
}

// Where in bytes, which are at `at` in the text and follow `before`, the range ends whose
// next range starts looking at next_nominal; none when not in them.
std::optional<std::size_t> range_end_in(std::string_view bytes, std::uint64_t at, char before,
                                        std::optional<std::uint64_t> next_nominal) {
  if (!next_nominal || std::max(*next_nominal, at) > at + bytes.size()) return std::nullopt;
  // With next_nominal 120 and 50 bytes at 100, skip is 20 and bytes[19] is the byte before. When
  // next_nominal lies behind at, skip is 0 and the caller's before is used.
  const auto skip = static_cast<std::size_t>(std::max(*next_nominal, at) - at);
  const std::optional<std::size_t> cut = first_cut(bytes.substr(skip), skip == 0 ? before : bytes[skip - 1]);
  if (!cut) return std::nullopt;
  return skip + *cut;
}

}  // namespace

// The byte before a range's start ends a word, or there is none.
RangeCount count_range(const SourceFile& source, const std::string& name, const RunSettings& s,
                       std::uint64_t begin, std::optional<std::uint64_t> next_nominal, std::span<char> buffer) {
  RangeCount c;
  c.begin = begin;
  TextPlace from_feed;
  // The space stands for the word end ahead of begin. If a long word pushed begin past
  // next_nominal, range_end_in then cuts at 0 and the range stays empty.
  char before = ' ';
  std::uint64_t at = begin;
  for (bool more = true; more;) {
    const std::optional<std::size_t> got = source.read_at(at, buffer);
    if (!got) fail_read(name);
    std::string_view bytes(buffer.data(), *got);
    more = !bytes.empty();
    if (const std::optional<std::size_t> end = range_end_in(bytes, at, before, next_nominal)) {
      bytes = bytes.substr(0, *end);
      more = false;
    }
    // Looked for only after the cut at the range's end, so that a Ctrl-Z beyond it is left to a
    // later range.
    if (const void* stop = std::memchr(bytes.data(), ctrl_z, bytes.size())) {
      bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data()));
      c.stops = true;
      more = false;
    }
    count_piece(bytes, s, c, from_feed);
    if (!bytes.empty()) before = bytes.back();
    at += bytes.size();
  }
  c.end = at;
  c.pages_from_feed = from_feed.pages - 1;
  c.lineno_after = from_feed.lineno;
  return c;
}

void carry_over(TextPlace& place, const RangeCount& c, const RunSettings& s) {
  place.bytes += c.end - c.begin;
  // An empty range has no last byte, so page_just_begun must stay as the ranges before left it.
  if (c.end == c.begin) return;
  if (!s.lines_flag && place.lines < lines_noted) place.lines += c.newlines;
  std::uint64_t ends = c.pages_from_feed;
  if (s.lines_flag) {
    const auto per_page = static_cast<std::uint64_t>(s.linesperpage);
    const std::uint64_t lines = static_cast<std::uint64_t>(place.lineno - 1) + c.newlines_before_feed;
    ends += lines / per_page;
    if (!c.feed) place.lineno = static_cast<std::int16_t>(lines % per_page + 1);
  }
  if (c.feed) place.lineno = c.lineno_after;
  place.pageno = static_cast<std::uint16_t>(place.pageno + ends);
  place.pages += ends;
  place.page_just_begun = c.last == '\f' || (s.lines_flag && c.last == '\n' && place.lineno == 1);
}

void RangeCounts::tell(std::size_t range, const RangeCount& count) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    counts_[range] = count;
  }
  told_.notify_all();
}

void RangeCounts::stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  told_.notify_all();
}

// Range 0 waits for nothing and gets an empty vector, which is not the same as none. A stop wins
// even when the counts wanted are all told.
std::optional<std::vector<RangeCount>> RangeCounts::before(std::size_t range) {
  const auto first = counts_.begin();
  std::unique_lock<std::mutex> hold(lock_);
  told_.wait(hold, [&] {
    return stopped_ || std::all_of(first, first + static_cast<std::ptrdiff_t>(range), [](const auto& c) { return c.has_value(); });
  });
  if (stopped_) return std::nullopt;
  std::vector<RangeCount> counts;
  for (std::size_t i = 0; i < range; ++i) counts.push_back(*counts_[i]);
  return counts;
}

ReadBytes range_bytes(const SourceFile& source, const std::string& name, std::uint64_t begin, std::uint64_t end) {
  // The position lives in the returned function and moves by what was really read, so a short read
  // is taken up where it ended.
  return [&source, name, at = begin, end](std::span<char> into) mutable {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), end - at));
    if (want == 0) return std::size_t{0};
    const std::optional<std::size_t> got = source.read_at(at, into.first(want));
    if (!got) fail_read(name);
    at += *got;
    return *got;
  };
}

ReadBytes shared_range_bytes(const SourceFile& source, const std::string& name, RangeReading& reading,
                             std::mutex& lock) {
  return [&source, name, &reading, &lock](std::span<char> into) {
    std::uint64_t at = 0;
    std::size_t want = 0;
    {
      const std::lock_guard<std::mutex> hold(lock);
      at = reading.claimed;
      want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), reading.end - at));
      // Claimed under the lock but read after it is released, so no two calls get the same bytes
      // and a slow read holds up no other. With claimed 1000, end 1500 and room for 4096, 500
      // bytes are claimed and the next call returns 0. An end below claimed would make the
      // subtraction wrap.
      reading.claimed += want;
    }
    if (want == 0) return std::size_t{0};
    const std::optional<std::size_t> got = source.read_at(at, into.first(want));
    if (!got) fail_read(name);
    return *got;
  };
}

}  // namespace tq
