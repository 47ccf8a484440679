#pragma once
// The browser's files: every one in memory, put there by the page and read back by it.
// A name is a key; a directory is no more than the part of names before a slash. The
// console's two streams are strings here too.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/fileid.h"

namespace tq::memory {

struct File {
  std::string bytes;
  std::uint64_t serial = 0;  // its identity: no two files share one
};

// The file of that name; null when there is none.
std::shared_ptr<File> find(const std::string& name);
// An empty file under that name, in place of any there.
std::shared_ptr<File> create(const std::string& name);
// False when there was none.
bool remove(const std::string& name);
// The files whose names begin with prefix, all taken away.
void remove_under(const std::string& prefix);
// True when some file's name begins with name and a slash: a directory.
bool is_directory(const std::string& name);
// False when from names no file.
bool rename(const std::string& from, const std::string& to);
FileId id_of(const File& f);
// Why a name that is no file cannot be opened, in the words of the other platforms.
std::string missing_reason(const std::string& name);

// Open files, by the handle the platform's classes keep: a file and where a reader is in it.
struct Open {
  std::shared_ptr<File> file;
  std::uint64_t at = 0;
};
std::intptr_t open(std::shared_ptr<File> file);
Open* opened(std::intptr_t handle);  // null for a handle not open
void close(std::intptr_t handle);
// Up to room bytes from where the reader is, moving it on; 0 at the end.
std::size_t read_on(std::intptr_t handle, char* into, std::size_t room);

// What the programs wrote to standard output and standard error.
std::string& output();
std::string& error();

// Told after each read of a text the user named: the bytes read so far and its length.
void set_read_progress(std::function<void(std::uint64_t done, std::uint64_t size)> progress);
void tell_read(std::uint64_t done, std::uint64_t size);

}  // namespace tq::memory
