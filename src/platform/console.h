#pragma once
// Console output. Standard output is written at once on a terminal and buffered
// otherwise; failure messages go to standard error after standard output is flushed,
// so a terminal shows the messages in the order they were made.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace tq {

// Gives each standard stream (input, output, error) that is closed the null device, so
// that no file the run opens can take its place and receive console text. stream_open
// still tells such a stream as closed.
void open_missing_standard_streams();

void console_init();
void say(std::string_view text);
void say_error(std::string_view text);
void console_flush();

// Standard output takes the bytes as they are, with no line-end translation: for output
// that is a file's content.
void console_binary();
// Flushes standard output; false when any write to it has failed.
bool console_written();

enum class Stream { output, error };
// The file a standard output stream writes to, when it is an ordinary file.
std::optional<FileId> stream_file_id(Stream stream);
// The length of the file a standard output stream writes to, when it is an ordinary file.
std::optional<std::uint64_t> stream_file_size(Stream stream);
// Cuts that file back to size through the stream's own descriptor, never making it
// longer; false when the system refuses.
bool cut_stream_file(Stream stream, std::uint64_t size);
// False when the stream is closed: the program was started without it (whether or not
// it has been given the null device since).
bool stream_open(Stream stream);
// Writes text to that stream alone, at once.
void say_to(Stream stream, std::string_view text);
// True when the stream is a terminal (a console on Windows), where a person watches it.
bool stream_is_terminal(Stream stream);

}  // namespace tq
