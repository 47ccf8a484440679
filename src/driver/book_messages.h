#pragma once
// What tqbook prints of its own: its usage and help texts, and its progress.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "book/textblocks.h"

namespace tq {

extern const std::string_view book_usage_text;
extern const std::string_view book_help_text;

// The progress line, to be written over the one before it: the pages read so far and,
// when the text's length is known, the share of it.
std::string progress_line(std::string_view source, std::uint64_t pages, std::optional<int> percent);

// The progress line on standard error while the text is read, when shown: at most ten
// times a second, and ended once the text is read or the run ends.
class Progress {
 public:
  Progress(bool shown, std::string source, std::optional<std::uint64_t> size)
      : shown_(shown), source_(std::move(source)), size_(size) {}
  ~Progress() { end_line(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void show(const TextPlace& place, bool read_all);
  // A line shown is ended, so that what follows starts on a line of its own.
  void end_line();

 private:
  bool shown_;
  std::string source_;
  std::optional<std::uint64_t> size_;
  bool open_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace tq
