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

}  // namespace tq
