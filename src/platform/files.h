#pragma once
// The few file operations the run needs beyond reading text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/fileid.h"

namespace tq {

// True when path names an ordinary file (not a directory, device or pipe).
bool is_ordinary_file(const std::string& path);

void remove_file(const std::string& path);

std::optional<FileId> file_id(const std::string& path);

enum class AppendResult { ok, cannot_open, cannot_write };

// Appends bytes to the file (created when missing) in one write. When the bytes cannot
// all be written and the file closed, the file is cut back to its length before the
// call, so it never keeps part of them.
// line_chars, when not 0: the file holds lines of that many characters and CR LF, and
// must allow reading too. A last line without its line end, which a run killed in the
// middle of a write leaves (the system may stop a write between two pages), is seen to
// first: shorter than a line, it is cut off; a whole line gets its line end.
AppendResult append_whole(const std::string& path, std::string_view bytes, std::size_t line_chars = 0);

}  // namespace tq
