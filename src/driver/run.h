#pragma once
// The run sequence: banner, settings, omit list, scan, flush, sort, final message, tone.
#include <string>
#include <vector>

namespace tq {

// args: the command's arguments, without the command word. Returns the exit status;
// a failure leaves as a Failure.
int run(const std::vector<std::string>& args);

}  // namespace tq
