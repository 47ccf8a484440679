#pragma once
// Turning the command line's arguments into the run settings. No argument is ever
// rejected: what does not fit falls back to its default.
#include <string>
#include <vector>

#include "common/settings.h"

namespace tq {

// args: the arguments after the command word; at least one.
RunSettings interpret_args(const std::vector<std::string>& args);

}  // namespace tq
