#pragma once
// The path split: drive, directory, name and extension of a path in which both the
// backslash and the slash separate directories and "X:" at the start is a drive.
#include <string>
#include <string_view>

namespace tq {

constexpr std::size_t name_max = 8;  // characters kept of the name part
constexpr std::size_t ext_max = 4;   // characters kept of the extension, its dot included

struct PathParts {
  std::string drive;  // empty, or a letter and a colon
  std::string dir;    // up to and including the last separator, never cut
  std::string file;   // at most 8 characters
  std::string ext;    // at most 4 characters, the dot included
};

PathParts fnsplit(std::string_view path);

// What follows the drive and the last separator of a drive and directory that fnsplit
// gave: empty, or the "." or ".." the directory ends in.
std::string_view last_component(std::string_view drivedir);

}  // namespace tq
