#pragma once
// The system's reason for the call that has just failed, in the words the messages give
// it: the same words on every platform for the failures a user meets most (a missing
// file, a full disk), the system's own for the rest.
#include <string>

namespace tq {

// Must be asked right after the failed call, before any other.
std::string last_error_text();

}  // namespace tq
