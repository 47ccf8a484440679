#pragma once
// The system's reason for the call that has just failed, in the words the messages give
// it: the same words on every platform for the failures a user meets most (a missing
// file, a full disk), the system's own for the rest.
#include <string>

namespace tq {

// Must be asked right after the failed call, before any other.
std::string last_error_text();

// The same for an open of path: a directory is "Is a directory" everywhere, though
// Windows refuses it as access denied.
std::string open_error_text(const std::string& path);

// Why a file that must be read from any offset, as a merge's input is, was refused.
inline constexpr char not_ordinary_text[] = "it is not an ordinary file";

}  // namespace tq
