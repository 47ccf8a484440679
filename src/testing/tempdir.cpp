/*
 * Makes a uniquely named directory, does file work on paths under it, and deletes the tree on
 * destruction. The constructor sets root_, from which the other methods build their paths. files()
 * walks the tree and calls read() for regular files, giving a snapshot that tests can compare
 * whole.
 */
#include "testing/tempdir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace tq::testing {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 name(seed());
  const fs::path parent = fs::temp_directory_path();
  for (int tries = 0; tries < 100; ++tries) {
    const fs::path dir = parent / ("talquill-test-" + std::to_string(name() % 1000000000000));
    std::error_code ec;
    // An existing directory gives false, so two tests that draw the same name cannot share one.
    if (!fs::create_directory(dir, ec)) continue;  // taken by another test, or an error
    fs::permissions(dir, fs::perms::owner_all, ec);
    root_ = dir.generic_string();
    return;
  }
  throw std::runtime_error("cannot make a temporary directory in " + parent.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

void TempDir::write(const std::string& rel, std::string_view bytes) const {
  const fs::path p = path(rel);
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

void TempDir::mkdir(const std::string& rel) const { fs::create_directories(path(rel)); }

// A missing file is no error, but a directory that still has entries throws.
void TempDir::remove(const std::string& rel) const { fs::remove(path(rel)); }

// The link itself is asked about, so a dangling one exists.
bool TempDir::exists(const std::string& rel) const { return fs::exists(fs::symlink_status(path(rel))); }

std::string TempDir::read(const std::string& rel) const {
  std::ifstream f(path(rel), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + rel);
  std::ostringstream s;
  // An empty file sets failbit on s, yet str() still gives "".
  s << f.rdbuf();
  return s.str();
}

Files TempDir::files() const {
  Files out;
  for (const auto& e : fs::recursive_directory_iterator(root_)) {
    // Lexically: resolving a link would name its target instead.
    const std::string rel = e.path().lexically_relative(root_).generic_string();
    // Asked first, since is_directory() and is_regular_file() follow links.
    if (e.is_symlink()) {
      out[rel] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[rel + "/"] = "";
    } else if (!e.is_regular_file()) {
      out[rel] = "<special file>";  // reading a named pipe could wait for ever
    } else {
      out[rel] = read(rel);
    }
  }
  return out;
}

}  // namespace tq::testing
