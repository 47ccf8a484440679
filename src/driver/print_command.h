#pragma once
// The tqprint command: its options, and the printed index of the index files it is given.
#include <optional>
#include <string>
#include <vector>

#include "common/settings.h"
#include "print/printing.h"

namespace tq {

struct PrintArgs {
  enum class Action { usage, help, version, bad_option, print } action = Action::usage;
  std::vector<std::string> files;
  std::string bad_option;  // what is wrong, for the message
  PrintSettings settings;
  std::optional<std::string> terms;  // the terms file
  std::vector<std::string> omit;     // the omit files, all of them
  std::optional<std::string> text;   // the text itself (--text)
  RunSettings text_settings;         // its first page and lines a page
  bool case_given = false;
  bool front_matter = false;         // the pages before page 1 in Roman numerals
  bool suggest = false;              // a terms file of the text's names and words
  unsigned suggest_words = 100;
};

// Options as GNU tools take them: "--name value" or "--name=value", any beginning of a
// name that no other option shares, "--" before names that begin with "-". They are read
// in order: the first --help or --version, or the first that is wrong, decides. A later
// option overrides an earlier one of the same name, but every --omit counts. No argument
// at all gives the usage.
PrintArgs read_print_args(const std::vector<std::string>& args);

// args: the arguments after the command word. Returns the exit status; a failure ends
// it with a tq::Failure.
int print_command(const std::vector<std::string>& args);

}  // namespace tq
