#include "driver/book_args.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "book/sizes.h"
#include "driver/options.h"

namespace tq {

namespace {

// The line count is a 16-bit number in the page rule.
constexpr std::int64_t max_lines_per_page = 32767;

enum class Opt { help, version, quiet, jobs, output, omit };

constexpr Option<Opt> options[] = {
    {"help", Opt::help},        {"version", Opt::version},       {"quiet", Opt::quiet, false, 'q'},
    {"jobs", Opt::jobs, true, 'j'}, {"output", Opt::output, true, 'o'}, {"omit", Opt::omit, true},
};

// A whole decimal number, a minus sign before it or none; held up to a bound far past
// any page an index shows, which is as much as the later check needs to say.
std::optional<std::int64_t> whole_number(std::string_view text) {
  const bool minus = text.starts_with('-');
  if (minus) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  constexpr std::int64_t bound = 1'000'000'000'000;
  std::int64_t n = 0;
  for (const char c : text) n = std::min(bound, n * 10 + (c - '0'));
  return minus ? -n : n;
}

std::optional<unsigned> jobs_value(std::string_view text) {
  const auto n = whole_number(text);
  if (!n || *n < 1 || *n > max_jobs) return std::nullopt;
  return static_cast<unsigned>(*n);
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

// The page operands; false, with the message, when one is not a number of its kind.
bool read_pages(BookArgs& got) {
  const std::vector<std::string>& ops = got.operands;
  if (ops.size() >= 2) {
    const auto first = whole_number(ops[1]);
    if (!first) return bad_args(got, "invalid first page: '" + ops[1] + "' (a whole number)");
    got.first_page = *first;
  }
  if (ops.size() == 3) {
    const auto lines = whole_number(ops[2]);
    if (!lines || *lines < 1 || *lines > max_lines_per_page) {
      return bad_args(got, "invalid number of lines per page: '" + ops[2] + "' (from 1 to " +
                               std::to_string(max_lines_per_page) + ")");
    }
    got.lines_per_page = static_cast<int>(*lines);
  }
  return true;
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
  } else if (read_pages(got)) {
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
