// tqbook's command line read as GNU tools read theirs, and the index file's name.
#include "driver/book_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using Action = BookArgs::Action;

// The operands are copied before the options are applied, so a row that ends in help still has its
// book.txt. In the last row --version ends the parse in apply, before the complaint about --bogus
// is looked at.
TEST(BookArgs, OptionsAndOperands) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    // The defaults here match those of a fresh BookArgs, so a row spells out its fields only as
    // far as the last one that differs.
    std::vector<std::string> operands = {};
    std::string output = "";
    // Absent and empty are different values: "--omit=" must give an empty string, not nullopt,
    // because nullopt is what selects the default omit list.
    std::optional<std::string> omit = std::nullopt;
    // 0 stands for no -j given; it cannot be asked for, as jobs_value takes only 1 to 256.
    unsigned jobs = 0;
    bool quiet = false;
  };
  const Case cases[] = {
      {{}, Action::usage},
      {{"book.txt"}, Action::index, {"book.txt"}},
      {{"book.txt", "5", "40"}, Action::index, {"book.txt", "5", "40"}},
      {{"book.txt", "-3", "2"}, Action::index, {"book.txt", "-3", "2"}},  // pages, not options
      {{"-", "-o", "-"}, Action::index, {"-"}, "-"},
      {{"-o", "out.tql", "book.txt"}, Action::index, {"book.txt"}, "out.tql"},
      {{"-oout.tql", "book.txt"}, Action::index, {"book.txt"}, "out.tql"},
      {{"--output=x.tql", "book.txt"}, Action::index, {"book.txt"}, "x.tql"},
      {{"--outp", "x.tql", "book.txt"}, Action::index, {"book.txt"}, "x.tql"},
      {{"book.txt", "--omit", "MY.OMT"}, Action::index, {"book.txt"}, "", "MY.OMT"},
      {{"--omit=", "book.txt"}, Action::index, {"book.txt"}, "", ""},
      {{"-j", "4", "book.txt"}, Action::index, {"book.txt"}, "", std::nullopt, 4},
      {{"-qj12", "book.txt"}, Action::index, {"book.txt"}, "", std::nullopt, 12, true},
      {{"--jobs=256", "--quiet", "book.txt"}, Action::index, {"book.txt"}, "", std::nullopt, 256, true},
      {{"--", "-o", "-3"}, Action::index, {"-o", "-3"}},
      {{"book.txt", "--help"}, Action::help, {"book.txt"}},
      {{"--he"}, Action::help},
      {{"--version", "--bogus"}, Action::version},  // the first decides
  };
  for (const Case& c : cases) {
    const BookArgs got = read_book_args(c.args);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.operands, c.operands) << shown;
    EXPECT_EQ(got.output, c.output) << shown;
    EXPECT_EQ(got.omit, c.omit) << shown;
    EXPECT_EQ(got.jobs, c.jobs) << shown;
    EXPECT_EQ(got.quiet, c.quiet) << shown;
  }
}

// The operands become numbers only after the options have parsed without a complaint. The
// twenty-digit page is still an index action here: whole_number holds the running value at 10^12
// after each digit, so the next step reaches at most about 10^13 and cannot overflow 64 bits. The
// range of pages an index can show is checked later, in page_settings.
TEST(BookArgs, ThePagesAsNumbers) {
  struct Case {
    std::vector<std::string> args;
    std::int64_t first_page;
    std::optional<int> lines_per_page;
  };
  const Case cases[] = {
      {{"book.txt"}, 1, std::nullopt},
      {{"book.txt", "-3", "2"}, -3, 2},
      {{"book.txt", "007", "32767"}, 7, 32767},
      {{"book.txt", "99999999999999999999"}, 1'000'000'000'000, std::nullopt},  // held, then refused as a page
  };
  for (const Case& c : cases) {
    const BookArgs got = read_book_args(c.args);
    EXPECT_EQ(got.action, Action::index) << testing::PrintToString(c.args);
    EXPECT_EQ(got.first_page, c.first_page) << testing::PrintToString(c.args);
    EXPECT_EQ(got.lines_per_page, c.lines_per_page) << testing::PrintToString(c.args);
  }
}

// The order of the checks decides which message appears: a wrong option first, then a missing
// source, then a fourth operand, and the page numbers last. So "-q" alone is a missing source, not
// the usage, which needs an empty command line. Unlike interpret_args, which reads "12.5" as 12, a
// page that is not wholly digits after an optional minus is refused. A lone "-" fails too, as
// nothing is left once the sign is taken off.
TEST(BookArgs, WrongCommandLines) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
      {{"--o", "x"}, "option '--o' is ambiguous; possibilities: '--output' '--omit'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"book.txt", "--output"}, "option '--output' requires an argument"},
      {{"book.txt", "-j"}, "option requires an argument -- 'j'"},
      {{"-x", "book.txt"}, "invalid option -- 'x'"},
      {{"-j", "0", "book.txt"}, "invalid number of jobs: '0' (from 1 to 256)"},
      {{"-j257", "book.txt"}, "invalid number of jobs: '257' (from 1 to 256)"},
      {{"-j", "two", "book.txt"}, "invalid number of jobs: 'two' (from 1 to 256)"},
      {{"-q"}, "missing source file"},
      {{"book.txt", "1", "40", "x"}, "extra operand 'x'"},
      {{"book.txt", "abc"}, "invalid first page: 'abc' (a whole number)"},
      {{"book.txt", "1.5"}, "invalid first page: '1.5' (a whole number)"},
      {{"book.txt", "+5"}, "invalid first page: '+5' (a whole number)"},
      {{"book.txt", ""}, "invalid first page: '' (a whole number)"},
      {{"book.txt", "--", "-"}, "invalid first page: '-' (a whole number)"},
      {{"book.txt", "1", "4O"}, "invalid number of lines per page: '4O' (from 1 to 32767)"},
      {{"book.txt", "1", "0"}, "invalid number of lines per page: '0' (from 1 to 32767)"},
      {{"book.txt", "1", "-40"}, "invalid number of lines per page: '-40' (from 1 to 32767)"},
      {{"book.txt", "1", "32768"}, "invalid number of lines per page: '32768' (from 1 to 32767)"},
  };
  for (const auto& [args, bad] : cases) {
    const BookArgs got = read_book_args(args);
    EXPECT_EQ(got.action, Action::bad) << testing::PrintToString(args);
    // The whole text is compared, so a change of wording or of a limit shown in a message must be
    // made here as well.
    EXPECT_EQ(got.bad, bad) << testing::PrintToString(args);
  }
}

// A dot starts an extension only when it stands after the first character of the name. In
// "a.b/book" the name starts at 4 and the dot is at 1, so nothing is cut; in ".profile" both are
// at 0, so the name is kept whole. In "dir/.hidden.txt" the last dot, at 11, is past the start at
// 4, and ".txt" goes.
TEST(BookArgs, TheIndexBesideTheSource) {
  const std::pair<std::string, std::string> cases[] = {
      {"chapter10.txt", "chapter10.tql"},       {"texts/book.txt", "texts/book.tql"},
      {"a.b/book", "a.b/book.tql"},             {"book.v2.txt", "book.v2.tql"},
      {".profile", ".profile.tql"},             {"dir/.hidden.txt", "dir/.hidden.tql"},
      {"BOOK", "BOOK.tql"},                     {"book.", "book.tql"},
      {"C:book.txt", "C:book.tql"},             {"notes\\draft.txt", "notes\\draft.tql"},
      {"a-very-long-name.text", "a-very-long-name.tql"},
  };
  for (const auto& [source, index] : cases) EXPECT_EQ(index_beside(source), index) << source;
}

}  // namespace
}  // namespace tq
