#pragma once
// Console output. Standard output is written at once on a terminal and buffered
// otherwise; failure messages go to standard error after standard output is flushed,
// so a terminal shows the messages in the order they were made.
#include <string_view>

namespace tq {

void console_init();
void say(std::string_view text);
void say_error(std::string_view text);
void console_flush();

// Standard output takes the bytes as they are, with no line-end translation: for output
// that is a file's content.
void console_binary();
// Flushes standard output; false when any write to it has failed.
bool console_written();

}  // namespace tq
