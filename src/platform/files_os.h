#pragma once
// The system calls an output file is made of, one set for each platform (files_posix.cpp,
// files_win.cpp); what the run does with them is the same everywhere (files.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tq::os {

// Reads exactly want bytes from offset on; false when fewer come.
bool read_at(std::intptr_t handle, std::uint64_t offset, char* into, std::size_t want);
// Reads up to into.size() bytes from offset on, without moving where reads go on: 0 at
// the end, none on a read error (its reason is last_error_text()). Threads may read one
// file so at once.
std::optional<std::size_t> read_some_at(std::intptr_t handle, std::uint64_t offset, std::span<char> into);
// Shortens the file to size, never lengthens it: a file cut meanwhile by someone else
// must not gain a run of NUL bytes.
bool cut_to(std::intptr_t handle, std::uint64_t size);
// Writes all the bytes at the end of the file.
bool append_all(std::intptr_t handle, std::string_view bytes);

}  // namespace tq::os
