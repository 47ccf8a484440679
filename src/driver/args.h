#pragma once
// Turning the command line's arguments into the run settings. No argument is ever
// rejected: what does not fit falls back to its default.
#include <string>
#include <vector>

#include "common/settings.h"

namespace tq {

// What the command line asks for. Only a first argument of exactly "--help" or
// "--version" is an option: a source of that name is given as "./--help".
enum class Request { usage, version, index };
Request request_of(const std::vector<std::string>& args);

// args: the arguments after the command word; at least one.
RunSettings interpret_args(const std::vector<std::string>& args);

}  // namespace tq
