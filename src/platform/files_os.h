#pragma once
// The system calls an output file is made of, one set for each platform (files_posix.cpp,
// files_win.cpp); what the run does with them is the same everywhere (files.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tq::os {

// Reads exactly want bytes from offset on; false when fewer come.
bool read_at(std::intptr_t handle, std::uint64_t offset, char* into, std::size_t want);
// Shortens the file to size, never lengthens it: a file cut meanwhile by someone else
// must not gain a run of NUL bytes.
bool cut_to(std::intptr_t handle, std::uint64_t size);
// Writes all the bytes at the end of the file.
bool append_all(std::intptr_t handle, std::string_view bytes);

}  // namespace tq::os
