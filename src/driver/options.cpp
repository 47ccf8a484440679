/*
 * Sorts a command line into options, operands and the first mistake. read_options walks the
 * arguments and keeps the operands; an option argument goes to Reader, which looks it up in the
 * table, stores the row number with the value, and moves the shared index on when the next
 * argument is that value. A mistake becomes text in got.wrong and ends the walk, so the lists hold
 * just what came before it.
 */
#include "driver/options.h"

namespace tq {

namespace {

// "-3", "-.5": a number, since no option is a digit.
bool is_negative_number(std::string_view arg) {
  // Looks no further than the second character, so "-3x" counts too, while "-" alone does not.
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] == '.' || (arg[1] >= '0' && arg[1] <= '9'));
}

class Reader {
 public:
  Reader(const std::vector<std::string>& args, std::span<const OptionShape> table) : args_(args), table_(table) {}

  // One option argument at i, and the next when it is the option's value; false, with
  // got.wrong set, when it is wrong.
  bool read(std::size_t& i, ReadLine& got) {
    return args_[i].starts_with("--") ? read_long(i, got) : read_short(i, got);
  }

 private:
  bool wrong(ReadLine& got, std::string why) {
    got.wrong = std::move(why);
    return false;
  }

  // The row a long name stands for: its own, or the only one it begins.
  const OptionShape* named(std::string_view name, std::string_view arg, ReadLine& got) {
    std::vector<const OptionShape*> begun;
    for (const OptionShape& o : table_) {
      // The exact name wins wherever its row stands: with suggest and suggest-words in a table,
      // "--suggest" is the first of them, while "--sugg" is ambiguous.
      if (o.name == name) return &o;
      if (o.name.starts_with(name)) begun.push_back(&o);
    }
    if (begun.size() == 1) return begun.front();
    std::string why = "unrecognized option '" + std::string(arg) + "'";
    if (!begun.empty()) {
      why = "option '" + std::string(arg) + "' is ambiguous; possibilities:";
      for (const OptionShape* o : begun) why += " '--" + std::string(o->name) + "'";
    }
    wrong(got, why);
    return nullptr;
  }

  bool take(const OptionShape& o, std::string value, ReadLine& got) {
    // o must be a row of table_ itself, not a copy: its distance from the start is the row number
    // by which read_command_line finds the program's id.
    got.options.push_back({static_cast<std::size_t>(&o - table_.data()), std::move(value)});
    return true;
  }

  bool read_long(std::size_t& i, ReadLine& got) {
    const std::string_view arg = args_[i];
    const std::size_t eq = arg.find('=');
    // For "--omit=x" eq is 6 and the name is 4 characters long; without "=" the count is npos,
    // which takes the rest.
    const OptionShape* o = named(arg.substr(2, eq == std::string_view::npos ? eq : eq - 2), arg, got);
    if (!o) return false;
    const std::string full = "'--" + std::string(o->name) + "'";
    if (eq != std::string_view::npos) {
      if (!o->takes_value) return wrong(got, "option " + full + " doesn't allow an argument");
      return take(*o, std::string(arg.substr(eq + 1)), got);
    }
    if (!o->takes_value) return take(*o, "", got);
    if (i + 1 == args_.size()) return wrong(got, "option " + full + " requires an argument");
    // Moving i past the value keeps read_options from reading it again as an option or operand.
    return take(*o, args_[++i], got);
  }

  // Short options, one or several in one argument; the first that takes a value takes
  // the rest of the argument, or the next one.
  bool read_short(std::size_t& i, ReadLine& got) {
    const std::string& arg = args_[i];
    // For "-qj4", q is stored and the loop goes on; then j takes the rest, "4", and ends it.
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const char c = arg[at];
      const OptionShape* o = nullptr;
      for (const OptionShape& row : table_) {
        if (row.letter != 0 && row.letter == c) o = &row;
      }
      if (!o) return wrong(got, std::string("invalid option -- '") + c + "'");
      if (!o->takes_value) {
        take(*o, "", got);
        continue;
      }
      if (at + 1 < arg.size()) return take(*o, arg.substr(at + 1), got);
      if (i + 1 == args_.size()) return wrong(got, std::string("option requires an argument -- '") + c + "'");
      return take(*o, args_[++i], got);
    }
    return true;
  }

  const std::vector<std::string>& args_;
  std::span<const OptionShape> table_;
};

}  // namespace

ReadLine read_options(const std::vector<std::string>& args, std::span<const OptionShape> table,
                      bool numbers_are_operands) {
  ReadLine got;
  Reader reader(args, table);
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested before "--", so that once the options have ended a further "--" is an operand too.
    if (options_end || arg == "-" || !arg.starts_with("-") || (numbers_are_operands && is_negative_number(arg))) {
      got.operands.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (!reader.read(i, got)) {
      break;
    }
  }
  return got;
}

std::string usage_error(std::string_view program, std::string_view wrong) {
  return std::string(wrong) + "\nTry '" + std::string(program) + " --help' for more information.";
}

}  // namespace tq
