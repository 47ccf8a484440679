#pragma once
// Windows only: names as the run sees them (bytes in the console's code page) and as
// the system takes them (UTF-16, with the long-path prefix).
#include <optional>
#include <string>
#include <string_view>

#include "platform/fileid.h"

namespace tq {

// The code page of the names: the console's input code page, which is what the user
// typed them in, or the system's ANSI code page when the run has no console.
unsigned name_code_page();

std::wstring widen(std::string_view bytes);
// A character the code page cannot hold becomes '?', which no file name can contain.
std::string narrow(std::wstring_view wide);

// The full path of a name with the \\?\ prefix, so that no length limit applies: the
// system makes it whole first (the current directory and drive, "." and "..", either
// separator), as it would for a short name. Device names (NUL, CON) stay as they are.
std::wstring system_path(const std::string& name);

// The identity of the file an open handle is on; none for a console, a pipe or a device.
std::optional<FileId> handle_file_id(void* handle);

}  // namespace tq
