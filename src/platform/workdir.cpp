/*
 * Tells a run's directories and files from others by name alone, without touching the disk, and
 * builds paths inside the working directory.
 */
#include "platform/workdir.h"

namespace tq {

namespace {

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_work_dir_name(std::string_view name) {
  constexpr std::string_view start = ".tqbook-";
  // The length is exact, 8 + 6 = 14 characters, so .tqbook-Ab3x9 is refused.
  if (name.size() != start.size() + 6 || !name.starts_with(start)) return false;
  name.remove_prefix(start.size());
  for (const char c : name) {
    if (!is_letter_or_digit(c)) return false;
  }
  return true;
}

bool is_work_file_name(std::string_view name) {
  constexpr std::string_view end = ".tql";
  // A bare .tql has nothing before its ending and is refused.
  if (name.size() <= end.size() || !name.ends_with(end)) return false;
  name.remove_suffix(end.size());
  for (const char c : name) {
    if (!is_letter_or_digit(c) && c != '-') return false;
  }
  return true;
}

std::string WorkDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

}  // namespace tq
