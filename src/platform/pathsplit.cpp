/*
 * Cuts a path from the left, blanks then drive then directory, and splits what remains at its last
 * dot. last_component goes over a drive and directory again to show which dots, if any, end it.
 */
#include "platform/pathsplit.h"

namespace tq {

PathParts fnsplit(std::string_view path) {
  PathParts p;
  const auto start = path.find_first_not_of(' ');
  path = start == std::string_view::npos ? std::string_view{} : path.substr(start);

  if (path.size() >= 2 && path[1] == ':') {
    p.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const auto sep = path.find_last_of("\\/");
  std::string_view last = path;
  if (sep != std::string_view::npos) {
    p.dir = path.substr(0, sep + 1);
    last = path.substr(sep + 1);
  }
  // Without this case the dots would be taken for a name and extension: ".." would split into "."
  // and ".".
  if (last == "." || last == "..") {
    p.dir += last;
    return p;
  }
  const auto dot = last.rfind('.');
  if (dot != std::string_view::npos) {
    p.ext = last.substr(dot, ext_max);
    last = last.substr(0, dot);
  }
  p.file = last.substr(0, name_max);
  return p;
}

std::string_view last_component(std::string_view drivedir) {
  if (drivedir.size() >= 2 && drivedir[1] == ':') drivedir.remove_prefix(2);
  const auto sep = drivedir.find_last_of("\\/");
  return sep == std::string_view::npos ? drivedir : drivedir.substr(sep + 1);
}

}  // namespace tq
