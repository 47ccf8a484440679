#pragma once
// What tqbook prints of its own: its usage and help texts, and its progress.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

extern const std::string_view book_usage_text;
extern const std::string_view book_help_text;

// The progress line, to be written over the one before it: the pages read so far and,
// when the text's length is known, the share of it.
std::string progress_line(std::string_view source, std::uint64_t pages, std::optional<int> percent);

}  // namespace tq
