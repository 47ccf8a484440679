#pragma once
// An ordinary file's text cut into one range for each worker, which reads and scans its
// range alone, so that no one reader holds the workers back and each worker's pages
// follow one another: the merges then mostly put lines end to end.
//
// Range i starts at the first place from i / ranges of the file's length on that is
// just after a byte that ends a word (ends_word), as a block is cut; the first at the
// start. Each worker first counts its range's page bytes, which tells what the range
// does to the page and line it starts on (RangeCount); the counts of the ranges before
// it then give the page and line its range starts on, and the counts of all of them
// where the text ends. The first Ctrl-Z ends the text: the ranges after it hold none.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/sourcefile.h"
#include "words/latin.h"

namespace tq {

// Where the reader has got to in the text.
struct TextPlace {
  std::uint16_t pageno = 1;
  std::int16_t lineno = 1;
  std::uint64_t pages = 1;  // pages begun, the first included
  std::uint64_t bytes = 0;  // of the source read
  bool page_just_begun = false;  // the last byte counted ended a page
  // Newlines, while pages are not counted by lines, counted block by block until there
  // are lines_noted: a few pages' worth, which tells a text that has no pages.
  std::uint64_t lines = 0;
  LatinReading latin;  // what its bytes that are not UTF-8 cut
};
constexpr std::uint64_t lines_noted = 200;

// Moves place over the bytes' page ends, by the scan's own page rule.
void count_pages(std::string_view bytes, const RunSettings& s, TextPlace& place);

// The bytes of a text as they come, up to into.size() at a time; 0 at its end. A read
// error throws the failure that ends the run.
using ReadBytes = std::function<std::size_t(std::span<char> into)>;

// A source file from its start; a read error names it as given.
ReadBytes whole_source(SourceFile& source, const std::string& name);

// A worker is started for each this many bytes of a text of known length: fewer cost
// more to start and to merge than they save.
constexpr std::uint64_t text_per_worker = 128 * 1024;

// As many workers as the text has pieces of text_per_worker, at most jobs; all of them
// for a text whose length is not known.
unsigned range_workers(std::optional<std::uint64_t> length, unsigned jobs);

// Whether a text may be cut just after this byte: the scan then holds nothing of a word,
// and no character of UTF-8 goes on after it.
bool ends_word(char c);

// The first cut in bytes, where `before` is the byte before them: the number of bytes
// up to it, from 0 (a cut before them all) to bytes.size(); none when there is none.
std::optional<std::size_t> first_cut(std::string_view bytes, char before);

// Where range i starts looking for its cut.
std::uint64_t nominal_start(std::uint64_t length, std::size_t ranges, std::size_t i);

// Where the range that starts looking at `nominal` (more than 0) starts: at the first cut
// from there on, or at the end of the text.
std::uint64_t range_start(const SourceFile& source, const std::string& name, std::uint64_t nominal);

// A range's page bytes, as much of them as carries a place from its start to its end.
struct RangeCount {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool stops = false;  // a Ctrl-Z ends the text in it, at end
  // The newlines before its first form feed (all of them when it has none), and from
  // that form feed on, the pages it ends and the line it leaves.
  std::uint64_t newlines_before_feed = 0;
  bool feed = false;
  std::uint64_t pages_from_feed = 0;
  std::int16_t lineno_after = 1;
  std::uint64_t newlines = 0;  // up to lines_noted, while pages are not counted by lines
  char last = 0;               // its last byte
};

// Counts the range from begin up to the first cut from next_nominal on (the end of the
// text for the last range, none), reading through buffer.
RangeCount count_range(const SourceFile& source, const std::string& name, const RunSettings& s,
                       std::uint64_t begin, std::optional<std::uint64_t> next_nominal, std::span<char> buffer);

// place carried over the range, as count_pages carries it over the range's bytes. Pages
// counted by lines need 1 to 32767 lines a page.
void carry_over(TextPlace& place, const RangeCount& count, const RunSettings& s);

// The counts, told by each worker of its range and awaited by the workers after it and
// by the calling thread.
class RangeCounts {
 public:
  explicit RangeCounts(std::size_t ranges) : counts_(ranges) {}
  std::size_t size() const { return counts_.size(); }
  void tell(std::size_t range, const RangeCount& count);
  // Once stopped, no count comes any more, and none waits.
  void stop();
  // The counts of the ranges before `range`, once they are all told; none once stopped.
  std::optional<std::vector<RangeCount>> before(std::size_t range);

 private:
  std::mutex lock_;
  std::condition_variable told_;
  std::vector<std::optional<RangeCount>> counts_;
  bool stopped_ = false;
};

// The bytes of the text from begin to end, for read_blocks.
ReadBytes range_bytes(const SourceFile& source, const std::string& name, std::uint64_t begin, std::uint64_t end);

// How far the reading of a range has got and where it ends, under its reader's lock: a
// worker that takes the rest of the range over brings its end forward.
struct RangeReading {
  std::uint64_t claimed = 0;  // read up to here, or being read
  std::uint64_t end = 0;
};

// The bytes of a range whose rest another may take over, from reading.claimed on, each
// read claimed first.
ReadBytes shared_range_bytes(const SourceFile& source, const std::string& name, RangeReading& reading,
                             std::mutex& lock);

}  // namespace tq
