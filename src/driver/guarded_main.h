#pragma once
// The main of tqmerge, tqprint and tqbook: the command run on the program's arguments,
// and whatever it ends with, a failure of its own or any other exception, printed as
// "PROGRAM: SENTENCE" on a line of its own, with the failure's status (1 for any other).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// args: the arguments after the command word. Returns the exit status.
using Command = std::function<int(const std::vector<std::string>& args)>;

int guarded_main(std::string_view program, int argc, char** argv, const Command& command);

// "PROGRAM: SENTENCE" and a line end to standard error: a failure's message, or a warning.
void say_message(std::string_view program, std::string_view sentence);

}  // namespace tq
