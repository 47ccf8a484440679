#pragma once
// The command line of tqmerge, tqprint and tqbook, read as GNU tools read theirs: long
// options as --name=VALUE or --name VALUE, and shortened to any beginning of the name
// that no other option shares; short ones as -x, together (-qj4), -oFILE or -o FILE;
// options and operands in any order; "-" an operand, and "--" ends the options. A
// program gives its options as a table and reads them back in the order given.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// One row of a program's table. Id: the program's own name for the option.
template <typename Id>
struct Option {
  std::string_view name;     // the long name, without "--"
  Id id;
  bool takes_value = false;  // it needs an argument
  char letter = 0;           // the short name; 0 for none
};

template <typename Id>
struct GivenOption {
  Id id;
  std::string_view name;  // its long name, whatever the command line gave
  std::string value;      // "" for an option that takes none
};

template <typename Id>
struct CommandLine {
  std::vector<GivenOption<Id>> options;  // in the order given
  std::vector<std::string> operands;
  // The first argument that is not an option of the table, or lacks its argument, in
  // GNU's words; "" when none is. Neither list holds what came after it.
  std::string wrong;
};

// What the reader needs of a row, and where it found one.
struct OptionShape {
  std::string_view name;
  bool takes_value;
  char letter;
};
struct FoundOption {
  std::size_t row;
  std::string value;
};
struct ReadLine {
  std::vector<FoundOption> options;
  std::vector<std::string> operands;
  std::string wrong;
};
// numbers_are_operands: "-3" and "-.5" are operands (tqbook's pages), as no option is a
// digit.
ReadLine read_options(const std::vector<std::string>& args, std::span<const OptionShape> table,
                      bool numbers_are_operands);

template <typename Id, std::size_t N>
CommandLine<Id> read_command_line(const std::vector<std::string>& args, const Option<Id> (&table)[N],
                                  bool numbers_are_operands = false) {
  std::vector<OptionShape> shapes;
  for (const Option<Id>& o : table) shapes.push_back({o.name, o.takes_value, o.letter});
  ReadLine read = read_options(args, shapes, numbers_are_operands);
  CommandLine<Id> line{{}, std::move(read.operands), std::move(read.wrong)};
  for (FoundOption& f : read.options) line.options.push_back({table[f.row].id, table[f.row].name, std::move(f.value)});
  return line;
}

// The message of a wrong command line: what is wrong, then where to learn more.
std::string usage_error(std::string_view program, std::string_view wrong);

}  // namespace tq
