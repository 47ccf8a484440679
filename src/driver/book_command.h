#pragma once
// The tqbook command: the checks of its files, and a whole book indexed into a fresh
// index that takes the old one's place only once it is whole.
#include <string>
#include <vector>

#include "driver/book_args.h"

namespace tq {

// args: the arguments after the command word; output_open: standard output was open
// when the program started. Returns the exit status; a failure ends it with a
// tq::Failure.
int book_command(const std::vector<std::string>& args, bool output_open);

}  // namespace tq
