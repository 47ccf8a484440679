#include <cerrno>
#include <system_error>

#include "platform/syserror.h"

namespace tq {

// The C library's text, made without its static buffer: several threads may fail at once.
std::string last_error_text() { return std::generic_category().message(errno); }

}  // namespace tq
