#include "driver/book_args.h"

#include <optional>
#include <string_view>

#include "book/sizes.h"
#include "platform/decimal.h"

namespace tq {

namespace {

enum class Option { help, version, quiet, jobs, output, omit };

struct LongOption {
  std::string_view name;
  Option option;
  bool takes_value;
};

constexpr LongOption long_options[] = {
    {"help", Option::help, false},  {"version", Option::version, false}, {"quiet", Option::quiet, false},
    {"jobs", Option::jobs, true},   {"output", Option::output, true},    {"omit", Option::omit, true},
};

// "-3", "-.5": a page number, since no option is a digit.
bool is_negative_number(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] == '.' || (arg[1] >= '0' && arg[1] <= '9'));
}

std::optional<unsigned> jobs_value(std::string_view text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const unsigned n = static_cast<unsigned>(decimal_value(text));
  if (n < 1 || n > max_jobs) return std::nullopt;
  return n;
}

// The long option an argument names, or why it names none.
const LongOption* find_long(std::string_view name, std::string& bad) {
  const LongOption* found = nullptr;
  std::string possible;
  int count = 0;
  for (const LongOption& o : long_options) {
    if (o.name == name) return &o;
    if (o.name.starts_with(name)) {
      found = &o;
      ++count;
      possible += " '--" + std::string(o.name) + "'";
    }
  }
  if (count == 1) return found;
  bad = count == 0 ? "unrecognized option '--" + std::string(name) + "'"
                   : "option '--" + std::string(name) + "' is ambiguous; possibilities:" + possible;
  return nullptr;
}

// Applies one option; false when the parse ends there.
bool apply(BookArgs& got, Option option, const std::string& value) {
  switch (option) {
    case Option::help: got.action = BookArgs::Action::help; return false;
    case Option::version: got.action = BookArgs::Action::version; return false;
    case Option::quiet: got.quiet = true; return true;
    case Option::output: got.output = value; return true;
    case Option::omit: got.omit = value; return true;
    case Option::jobs:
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

// One argument that begins with "--" and is more; i: its index, moved past a value taken
// from the next argument.
bool read_long(BookArgs& got, const std::vector<std::string>& args, std::size_t& i) {
  const std::string_view arg = std::string_view(args[i]).substr(2);
  const std::size_t eq = arg.find('=');
  std::string bad;
  const LongOption* o = find_long(arg.substr(0, eq), bad);
  if (!o) return bad_args(got, bad);
  const std::string full = "--" + std::string(o->name);
  if (!o->takes_value) {
    if (eq != std::string_view::npos) return bad_args(got, "option '" + full + "' doesn't allow an argument");
    return apply(got, o->option, "");
  }
  if (eq != std::string_view::npos) return apply(got, o->option, std::string(arg.substr(eq + 1)));
  if (i + 1 == args.size()) return bad_args(got, "option '" + full + "' requires an argument");
  return apply(got, o->option, args[++i]);
}

// Short options, one or several in one argument.
bool read_short(BookArgs& got, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& arg = args[i];
  for (std::size_t at = 1; at < arg.size(); ++at) {
    const char c = arg[at];
    if (c == 'q') {
      got.quiet = true;
      continue;
    }
    if (c != 'j' && c != 'o') return bad_args(got, std::string("invalid option -- '") + c + "'");
    const Option option = c == 'j' ? Option::jobs : Option::output;
    if (at + 1 < arg.size()) return apply(got, option, arg.substr(at + 1));
    if (i + 1 == args.size()) return bad_args(got, std::string("option requires an argument -- '") + c + "'");
    return apply(got, option, args[++i]);
  }
  return true;
}

}  // namespace

BookArgs read_book_args(const std::vector<std::string>& args) {
  BookArgs got;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg == "-" || !arg.starts_with("-") || is_negative_number(arg)) {
      got.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const bool more = arg.starts_with("--") ? read_long(got, args, i) : read_short(got, args, i);
    if (!more) return got;
  }
  if (args.empty()) return got;
  if (got.operands.empty()) {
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
