#include "driver/book_args.h"

#include <optional>
#include <string_view>

#include "book/sizes.h"
#include "driver/options.h"
#include "platform/decimal.h"

namespace tq {

namespace {

enum class Opt { help, version, quiet, jobs, output, omit };

constexpr Option<Opt> options[] = {
    {"help", Opt::help},        {"version", Opt::version},       {"quiet", Opt::quiet, false, 'q'},
    {"jobs", Opt::jobs, true, 'j'}, {"output", Opt::output, true, 'o'}, {"omit", Opt::omit, true},
};

std::optional<unsigned> jobs_value(std::string_view text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const unsigned n = static_cast<unsigned>(decimal_value(text));
  if (n < 1 || n > max_jobs) return std::nullopt;
  return n;
}

// Applies one option; false when the parse ends there.
bool apply(BookArgs& got, const GivenOption<Opt>& option) {
  const std::string& value = option.value;
  switch (option.id) {
    case Opt::help: got.action = BookArgs::Action::help; return false;
    case Opt::version: got.action = BookArgs::Action::version; return false;
    case Opt::quiet: got.quiet = true; return true;
    case Opt::output: got.output = value; return true;
    case Opt::omit: got.omit = value; return true;
    case Opt::jobs:
      if (const auto n = jobs_value(value)) {
        got.jobs = *n;
        return true;
      }
      got.action = BookArgs::Action::bad;
      got.bad = "invalid number of jobs: '" + value + "' (from 1 to " + std::to_string(max_jobs) + ")";
      return false;
  }
  return true;
}

bool bad_args(BookArgs& got, std::string why) {
  got.action = BookArgs::Action::bad;
  got.bad = std::move(why);
  return false;
}

}  // namespace

BookArgs read_book_args(const std::vector<std::string>& args) {
  BookArgs got;
  const CommandLine<Opt> line = read_command_line(args, options, true);
  got.operands = line.operands;
  for (const GivenOption<Opt>& o : line.options) {
    if (!apply(got, o)) return got;
  }
  if (args.empty()) return got;
  if (!line.wrong.empty()) {
    bad_args(got, line.wrong);
  } else if (got.operands.empty()) {
    bad_args(got, "missing source file");
  } else if (got.operands.size() > 3) {
    bad_args(got, "extra operand '" + got.operands[3] + "'");
  } else {
    got.action = BookArgs::Action::index;
  }
  return got;
}

std::string index_beside(const std::string& source) {
  std::size_t start = source.size() >= 2 && source[1] == ':' ? 2 : 0;
  const std::size_t sep = source.find_last_of("\\/");
  if (sep != std::string::npos && sep >= start) start = sep + 1;
  const std::size_t dot = source.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > start;
  return (has_extension ? source.substr(0, dot) : source) + ".tql";
}

}  // namespace tq
