#include "driver/args.h"

#include "driver/isnumeric.h"
#include "platform/decimal.h"
#include "platform/pathsplit.h"

namespace tq {

Request request_of(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "--help") return Request::usage;
  return args[0] == "--version" ? Request::version : Request::index;
}

RunSettings interpret_args(const std::vector<std::string>& args) {
  RunSettings s;
  s.readfname = args.at(0);
  PathParts parts = fnsplit(s.readfname);
  s.holdfname = parts.file;
  // A destination replaces the source's drive and directory; its name part is ignored.
  if (args.size() >= 2 && args[1] != "/") parts = fnsplit(args[1]);
  s.destdrivedir = parts.drive + parts.dir;

  if (args.size() >= 3 && isnumeric(args[2])) {
    s.pageno = static_cast<std::uint16_t>(decimal_value(args[2]));
  }
  // Line counting only with exactly four arguments: with more, the fourth is ignored.
  s.lines_flag = args.size() == 4 && isnumeric(args[3]);
  if (s.lines_flag) s.linesperpage = static_cast<std::int16_t>(decimal_value(args[3]));
  return s;
}

}  // namespace tq
