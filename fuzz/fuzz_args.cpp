// Fuzz target: the path split and the run settings made from the arguments. The input is
// up to six arguments separated by NUL bytes. Every path must split into parts that join
// back to it (after its leading blanks) whenever no part was cut; the settings must take
// their names from those parts and their numbers from the digits alone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "common/names.h"
#include "common/wrec.h"
#include "driver/args.h"
#include "driver/isnumeric.h"
#include "platform/decimal.h"
#include "platform/pathsplit.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

void check_split(std::string_view path) {
  const tq::PathParts p = tq::fnsplit(path);
  const std::size_t start = path.find_first_not_of(' ');
  const std::string_view q = start == std::string_view::npos ? std::string_view{} : path.substr(start);

  // The drive: the first two characters when the second is a colon.
  const bool has_drive = q.size() >= 2 && q[1] == ':';
  FUZZ_CHECK(p.drive == (has_drive ? q.substr(0, 2) : std::string_view{}));
  // The directory: up to the last separator, never cut; a last component of dots joins it.
  const std::string_view after_drive = q.substr(p.drive.size());
  FUZZ_CHECK(after_drive.starts_with(p.dir));
  std::string_view last = after_drive.substr(p.dir.size());
  if (!p.dir.empty() && !is_sep(p.dir.back())) {
    FUZZ_CHECK(p.dir.ends_with(".") && last.empty());
  }
  FUZZ_CHECK(last.find_first_of("/\\") == std::string_view::npos);
  FUZZ_CHECK(last != "." && last != "..");

  // Name and extension: split at the last dot of the last component, each cut to its limit.
  const std::size_t dot = last.rfind('.');
  const std::string_view name = last.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : last.substr(dot);
  FUZZ_CHECK(p.file == name.substr(0, tq::name_max));
  FUZZ_CHECK(p.ext == ext.substr(0, tq::ext_max));
  const bool cut = name.size() > tq::name_max || ext.size() > tq::ext_max;
  if (!cut) FUZZ_CHECK(p.drive + p.dir + p.file + p.ext == q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      args.back() += static_cast<char>(data[i]);
    } else if (args.size() < 6) {
      args.emplace_back();
    }
  }
  for (const std::string& a : args) check_split(a);

  const tq::RunSettings s = tq::interpret_args(args);
  FUZZ_CHECK(s.readfname == args[0]);
  const tq::PathParts source = tq::fnsplit(args[0]);
  FUZZ_CHECK(s.holdfname == source.file);
  const tq::PathParts dest = args.size() >= 2 && args[1] != "/" ? tq::fnsplit(args[1]) : source;
  FUZZ_CHECK(s.destdrivedir == dest.drive + dest.dir);

  // The output names: the destination, the base name and a suffix, nothing between.
  FUZZ_CHECK(tq::index_name(s) == s.destdrivedir + s.holdfname + ".tql");
  for (int alpha = 0; alpha < tq::letters; ++alpha) {
    const std::string b = tq::bucket_name(s, alpha);
    FUZZ_CHECK(b == s.destdrivedir + s.holdfname + "." + static_cast<char>('A' + alpha) + "vz");
    // The name as it stands in its directory: what follows the last separator or drive.
    const std::string leaf = tq::bucket_leaf(s, alpha);
    const std::string place = b.substr(0, b.size() - leaf.size());
    FUZZ_CHECK(b.ends_with(leaf) && leaf.ends_with(b.substr(s.destdrivedir.size())));
    FUZZ_CHECK(leaf.find_first_of("\\/") == std::string::npos);
    FUZZ_CHECK(place.empty() || place.ends_with('/') || place.ends_with('\\') ||
               (place.size() == 2 && place[1] == ':'));
  }

  const bool page_given = args.size() >= 3 && tq::isnumeric(args[2]);
  FUZZ_CHECK(s.pageno ==
             (page_given ? static_cast<std::uint16_t>(tq::decimal_value(args[2])) : std::uint16_t{1}));
  if (args.size() >= 3 && args[2].find_first_not_of("0123456789-.") != std::string::npos) {
    FUZZ_CHECK(s.pageno == 1);
  }
  FUZZ_CHECK(s.lines_flag == (args.size() == 4 && tq::isnumeric(args[3]) == 1));
  if (s.lines_flag) {
    FUZZ_CHECK(s.linesperpage == static_cast<std::int16_t>(tq::decimal_value(args[3])));
  }
  return 0;
}
