/*
 * Keeps the page's files in one map from name to shared file, and the open handles in a second map
 * that shares ownership of them. Taking a name away therefore does not end a read under way: the
 * bytes live until the last holder lets go. Questions about directories are answered from the
 * sorted order of the names.
 */
#include "platform/memory_wasm.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace tq::memory {

namespace {

struct Store {
  std::map<std::string, std::shared_ptr<File>> files;
  std::map<std::intptr_t, Open> open;
  std::uint64_t next_serial = 1;
  std::intptr_t next_handle = 3;  // past the standard streams' numbers
  std::string output;
  std::string error;
  std::function<void(std::uint64_t, std::uint64_t)> progress;
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

std::shared_ptr<File> find(const std::string& name) {
  const auto it = store().files.find(name);
  return it == store().files.end() ? nullptr : it->second;
}

std::shared_ptr<File> create(const std::string& name) {
  auto f = std::make_shared<File>();
  f->serial = store().next_serial++;
  // A file replaced here loses only its name; a handle already open on it still reads the old
  // bytes.
  store().files[name] = f;
  return f;
}

bool remove(const std::string& name) { return store().files.erase(name) > 0; }

void remove_under(const std::string& prefix) {
  auto& files = store().files;
  // Names with a common prefix stand together in the sorted map, so the walk stops at the first
  // that differs. The prefix is plain characters: "out" would take "output.txt" too, "out/" does
  // not.
  for (auto it = files.lower_bound(prefix); it != files.end() && it->first.starts_with(prefix);) it = files.erase(it);
}

bool is_directory(const std::string& name) {
  const std::string prefix = name.ends_with("/") ? name : name + "/";
  const auto it = store().files.lower_bound(prefix);
  return it != store().files.end() && it->first.starts_with(prefix);
}

bool rename(const std::string& from, const std::string& to) {
  std::shared_ptr<File> f = find(from);
  if (!f) return false;
  // f keeps the file alive while no name holds it; a file already at the new name is replaced.
  store().files.erase(from);
  store().files[to] = std::move(f);
  return true;
}

FileId id_of(const File& f) { return FileId{1, f.serial}; }

std::string missing_reason(const std::string& name) {
  return is_directory(name) ? "Is a directory" : "No such file or directory";
}

std::intptr_t open(std::shared_ptr<File> file) {
  // Numbers only count up, so a closed handle is not soon mistaken for a newer one.
  const std::intptr_t handle = store().next_handle++;
  store().open[handle] = Open{std::move(file), 0};
  return handle;
}

Open* opened(std::intptr_t handle) {
  const auto it = store().open.find(handle);
  return it == store().open.end() ? nullptr : &it->second;
}

void close(std::intptr_t handle) { store().open.erase(handle); }

std::size_t read_on(std::intptr_t handle, char* into, std::size_t room) {
  Open* o = opened(handle);
  // The test also covers a position past the end, where the subtraction below would wrap.
  if (!o || o->at >= o->file->bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(room, o->file->bytes.size() - static_cast<std::size_t>(o->at));
  std::memcpy(into, o->file->bytes.data() + o->at, n);
  o->at += n;
  return n;
}

std::string& output() { return store().output; }
std::string& error() { return store().error; }

void set_read_progress(std::function<void(std::uint64_t, std::uint64_t)> progress) {
  store().progress = std::move(progress);
}

void tell_read(std::uint64_t done, std::uint64_t size) {
  if (store().progress) store().progress(done, size);
}

}  // namespace tq::memory
