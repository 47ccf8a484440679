#pragma once
// An ordinary file's text cut into one range for each worker, which reads and scans its
// range alone, so that no one reader holds the workers back and each worker's pages
// follow one another: the letters' merges then mostly put lines end to end.
//
// Range i starts at the first place from i / workers of the file's length on that is
// just after a byte that ends a word (ends_word), as a block is cut; the first at the
// start. Where it starts is found twice, the same way: by the page counter, which reads
// the whole text ahead of the workers only to count its pages and tells each worker the
// page and line its range starts on, and by the worker before it, whose range ends there.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/textblocks.h"
#include "common/settings.h"
#include "platform/sourcefile.h"

namespace tq {

// Whether a text may be cut just after this byte: the scan then holds nothing of a word,
// and no character of UTF-8 goes on after it.
bool ends_word(char c);

// The first cut in bytes, where `before` is the byte before them: the number of bytes
// up to it, from 0 (a cut before them all) to bytes.size(); none when there is none.
std::optional<std::size_t> first_cut(std::string_view bytes, char before);

struct RangeStart {
  std::uint64_t offset = 0;
  std::uint16_t pageno = 1;
  std::int16_t lineno = 1;
};

// The ranges' starts, told by the page counter in order and awaited by the workers.
class RangeStarts {
 public:
  explicit RangeStarts(std::size_t ranges) : starts_(ranges) {}
  std::size_t size() const { return starts_.size(); }
  void tell(std::size_t range, const RangeStart& start);
  // The text has ended before the ranges not yet told: they have none.
  void end();
  // Once stopped, no range has a start any more, and none waits.
  void stop();
  std::optional<RangeStart> wait(std::size_t range);

 private:
  std::mutex lock_;
  std::condition_variable told_;
  std::vector<std::optional<RangeStart>> starts_;
  bool ended_ = false;
  bool stopped_ = false;
};

// Where range i starts looking for its cut.
std::uint64_t nominal_start(std::uint64_t length, std::size_t ranges, std::size_t i);

// The page counter: reads the whole text (up to its first Ctrl-Z) a piece of `piece`
// bytes at a time, tells each range its start as it passes it, and progress where it
// has got to. Returns where the text ended, its pages counted. stop: whether to give up.
TextPlace count_ranges(const SourceFile& source, const std::string& name, const RunSettings& s, std::size_t piece,
                       RangeStarts& starts, const std::function<bool()>& stop,
                       const std::function<void(const TextPlace&)>& progress);

// The bytes of the range from start up to where the next range starts (`next_nominal`
// its nominal start; none for the last range), for read_blocks.
ReadBytes range_bytes(const SourceFile& source, const std::string& name, std::uint64_t start,
                      std::optional<std::uint64_t> next_nominal);

}  // namespace tq
