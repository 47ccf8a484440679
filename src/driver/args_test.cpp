/*
 * Checks how the command line's arguments become run settings, testing two number helpers before
 * the function that combines them. isnumeric decides whether an argument counts as a number,
 * decimal_value reads it, and interpret_args narrows the result to 16 bits. The tables are walked
 * with EXPECT checks, so a failing row does not hide the rows after it.
 */
#include "driver/args.h"

#include <gtest/gtest.h>

#include "driver/isnumeric.h"
#include "platform/decimal.h"

namespace tq {
namespace {

// Empty text and a bare "-" count as numeric but "+5" does not: as a first page the former give 0,
// while the latter leaves the default 1.
TEST(Isnumeric, Table) {
  const std::pair<const char*, int> cases[] = {
      {"12", 1}, {"-3", 1}, {"12.5", 1}, {"-", 1}, {".", 1}, {"", 1}, {"--3", 1}, {"3-4", 1},
      {"+5", 0}, {"abc", 0}, {"/", 0}, {"1 2", 0}, {"12a", 0}, {"\xb2", 0},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(isnumeric(text), want) << text;
}

TEST(DecimalValue, Table) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12.5", 12}, {"007", 7}, {"3-4", 3}, {"-3", -3}, {"-", 0}, {".", 0}, {"--3", 0},
      {"", 0}, {"  42", 42}, {"\t-7x", -7}, {"\r\v\f\n5", 5}, {"+9", 9}, {"4294967297", 1},  // wraps at 2^32
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(decimal_value(text), want) << text;
}

// Only drive and directory survive: with no separator after it, the OUT of D:\OUT is a name and is
// dropped, and so is a lone 5.
TEST(InterpretArgs, Destinations) {
  struct Case {
    std::vector<std::string> args;
    const char* destdrivedir;
  };
  const Case cases[] = {
      {{"C:\\TEXT\\BOOK.TXT"}, "C:\\TEXT\\"},
      {{"C:\\TEXT\\BOOK.TXT", "/"}, "C:\\TEXT\\"},
      {{"C:\\TEXT\\BOOK.TXT", "D:\\OUT\\"}, "D:\\OUT\\"},
      {{"C:\\TEXT\\BOOK.TXT", "D:\\OUT\\X.DAT"}, "D:\\OUT\\"},
      {{"C:\\TEXT\\BOOK.TXT", "D:\\OUT"}, "D:\\"},
      {{"C:\\TEXT\\BOOK.TXT", "D:"}, "D:"},
      {{"C:\\TEXT\\BOOK.TXT", "OUT"}, ""},
      {{"C:\\TEXT\\BOOK.TXT", "5"}, ""},
      {{"BOOK.TXT"}, ""},
      {{"A:BOOK.TXT"}, "A:"},
      {{"texts/book.txt", "out/.."}, "out/.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(interpret_args(c.args).destdrivedir, c.destdrivedir) << c.args.back();
  }
}

TEST(InterpretArgs, BaseNameKeepsCaseAndIsCut) {
  EXPECT_EQ(interpret_args({"book.txt"}).holdfname, "book");
  // The base name is cut to eight characters; readfname keeps the whole path.
  EXPECT_EQ(interpret_args({"dir/CHAPTERSEVEN.TXT", "out/"}).holdfname, "CHAPTERS");
  EXPECT_EQ(interpret_args({"dir/CHAPTERSEVEN.TXT"}).readfname, "dir/CHAPTERSEVEN.TXT");
}

// Narrowing to 16 bits turns -3 into 65536 - 3 = 65533 and 70000 into 70000 - 65536 = 4464.
TEST(InterpretArgs, FirstPage) {
  const std::pair<const char*, int> cases[] = {
      {"/", 1}, {"abc", 1}, {"+5", 1}, {"12.5", 12}, {"-3", 65533}, {"-", 0}, {".", 0}, {"", 0},
      {"65537", 1}, {"70000", 4464},  // taken modulo 2^16
  };
  for (const auto& [third, want] : cases) {
    EXPECT_EQ(interpret_args({"B.TXT", "/", third}).pageno, want) << third;
  }
  EXPECT_EQ(interpret_args({"B.TXT", "5"}).pageno, 1);  // a lone number is a destination
  EXPECT_EQ(interpret_args({"B.TXT"}).pageno, 1);
}

TEST(InterpretArgs, LinesPerPage) {
  struct Case {
    std::vector<std::string> args;
    bool on;
    int lines;
  };
  const Case cases[] = {
      {{"B.TXT", "/", "/", "66"}, true, 66},
      {{"B.TXT", "/", "/", "12.5"}, true, 12},
      {{"B.TXT", "/", "/", "0"}, true, 0},
      {{"B.TXT", "/", "/", "65539"}, true, 3},
      {{"B.TXT", "/", "/", "40000"}, true, -25536},  // low 16 bits, read as signed
      {{"B.TXT", "/", "/", "/"}, false, 0},
      {{"B.TXT", "/", "/", "x1"}, false, 0},
      {{"B.TXT", "/", "/", "66", "extra"}, false, 0},  // five arguments: the fourth is ignored
      {{"B.TXT", "/", "/"}, false, 0},
  };
  for (const auto& c : cases) {
    const RunSettings s = interpret_args(c.args);
    EXPECT_EQ(s.lines_flag, c.on) << c.args.size();
    // With counting off, interpret_args leaves the line count unassigned, so only the flag is
    // checked.
    if (c.on) {
      EXPECT_EQ(s.linesperpage, c.lines);
    }
  }
  // Extra arguments turn off the line count but not the first page.
  EXPECT_EQ(interpret_args({"B.TXT", "/", "7", "66", "x", "y"}).pageno, 7);
}

}  // namespace
}  // namespace tq
