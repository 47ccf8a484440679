#pragma once
// tqbook's command line, read as GNU tools read theirs, and where its index goes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

struct BookArgs {
  enum class Action { usage, help, version, bad, index } action = Action::usage;
  std::vector<std::string> operands;  // BOOK.TXT [FIRST_PAGE [LINES_PER_PAGE]]
  std::int64_t first_page = 1;        // FIRST_PAGE, a whole number; the range is checked later
  std::optional<int> lines_per_page;  // LINES_PER_PAGE, from 1 to 32767
  std::string output;                 // "" for BASE.tql beside the source, "-" for standard output
  // The file --omit names; without one, TALQUILL.OMT in the current directory, or the
  // built-in list when there is none there.
  std::optional<std::string> omit;
  unsigned jobs = 0;                  // 0 for one a processor
  bool quiet = false;
  std::string bad;  // what is wrong with the command line, for the message
};

// Options as GNU tools take them: -o FILE, -oFILE, --output=FILE, --output FILE, any
// unambiguous beginning of a long option's name, short options together (-qj4), "--"
// before operands that begin with "-". A negative page (-3) is an operand. The first of
// --help, --version and a wrong option decides; no argument at all gives the usage.
// FIRST_PAGE and LINES_PER_PAGE are whole decimal numbers, anything else a wrong
// command line: a page argument mistyped would otherwise give a wrong index quietly.
BookArgs read_book_args(const std::vector<std::string>& args);

// The index file beside a source: its whole name without its extension, then ".tql"
// ("chapter10.txt" gives "chapter10.tql"). A name whose only dot is its first has none.
std::string index_beside(const std::string& source);

}  // namespace tq
