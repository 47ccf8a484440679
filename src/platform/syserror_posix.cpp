#include <cerrno>
#include <system_error>

#include "platform/syserror.h"

namespace tq {

// The C library's text, made without its static buffer: several threads may fail at once.
std::string last_error_text() { return std::generic_category().message(errno); }

std::string open_error_text(const std::string&) { return last_error_text(); }

}  // namespace tq
