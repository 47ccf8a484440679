// A working directory in memory: a prefix of its files' names, which no other run shares.
#include <string>

#include "platform/memory_wasm.h"
#include "platform/workdir.h"

namespace tq {

namespace {
// Keeps working directories and their files in memory. A directory is just a path prefix, so
// making one only picks a numbered name, and removing one drops what lies under it. A WorkFile
// holds a handle from create until close or its destructor, and each write looks it up again.
unsigned made = 0;  // directories made so far: each gets a name of its own
}  // namespace

bool remove_work_tree(const std::string& path) {
  // The slash keeps ".tqbook-1" from also matching files of ".tqbook-12".
  memory::remove_under(path + "/");
  return true;
}

void remove_leftover_workdirs(const std::string&) {}

bool WorkDir::make(const std::string& parent) {
  const std::string name = ".tqbook-" + std::to_string(++made);
  path_ = parent.empty() || parent.ends_with("/") ? parent + name : parent + "/" + name;
  return true;
}

void WorkDir::remove() {
  if (path_.empty()) return;
  (void)remove_work_tree(path_);
  // With the path cleared, a second call returns at once.
  path_.clear();
}

WorkFile::~WorkFile() {
  if (handle_ >= 0) memory::close(handle_);
}

bool WorkFile::create(const std::string& path) {
  if (memory::find(path)) {
    reason_ = "File exists";
    return false;
  }
  handle_ = memory::open(memory::create(path));
  return true;
}

bool WorkFile::write(std::string_view bytes) {
  memory::Open* o = memory::opened(handle_);
  if (!o) return false;
  o->file->bytes += bytes;
  return true;
}

bool WorkFile::write_at(std::uint64_t offset, std::string_view bytes, std::string&) const {
  memory::Open* o = memory::opened(handle_);
  if (!o) return false;
  std::string& file = o->file->bytes;
  const auto at = static_cast<std::size_t>(offset);
  // Grown first, as replace throws when the offset is past the end: 2 bytes at 5 in a 3-byte file
  // make 7, with zeros at 3 and 4.
  if (file.size() < at + bytes.size()) file.resize(at + bytes.size());
  file.replace(at, bytes.size(), bytes);
  return true;
}

bool WorkFile::close() {
  if (handle_ >= 0) memory::close(handle_);
  // Keeps the destructor from closing the handle again.
  handle_ = -1;
  return true;
}

std::string directory_of(const std::string& file_path) {
  const std::size_t slash = file_path.rfind('/');
  // The slash stays: "a/b" gives "a/", which make() joins without adding another.
  return slash == std::string::npos ? "" : file_path.substr(0, slash + 1);
}

std::string temp_directory() { return "/tmp"; }

bool replace_file(const std::string& from, const std::string& to, std::string& reason) {
  if (memory::rename(from, to)) return true;
  reason = "No such file or directory";
  return false;
}

}  // namespace tq
