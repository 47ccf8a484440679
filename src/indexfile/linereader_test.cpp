// Lines of a stretch of a file, read through a buffer smaller than the file.
#include "indexfile/linereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/sandbox.h"

namespace tq {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> offsets;  // where each line starts
};

Read read_lines(InputFile& file, std::uint64_t begin, std::uint64_t end, std::size_t keep) {
  Read got;
  LineReader reader(file, begin, end);
  std::string line;
  for (std::uint64_t at = reader.offset(); reader.next(line, keep); at = reader.offset()) {
    got.lines.push_back(line);
    got.offsets.push_back(at);
  }
  return got;
}

TEST(LineReader, LinesAcrossBuffersAndStretches) {
  const std::string long_line(20000, 'L');  // longer than the reader's buffer
  const std::string bytes = "one\r\ntwo\n" + long_line + "\r\n\r\nlone\rcr\r\nlast\r";
  testing::Sandbox box;
  box.write("f.tql", bytes);
  InputFile file;
  ASSERT_TRUE(file.open(box.path("f.tql")));

  const Read all = read_lines(file, 0, UINT64_MAX, 30000);
  EXPECT_EQ(all.lines, (std::vector<std::string>{"one", "two", long_line, "", "lone\rcr", "last"}));
  EXPECT_EQ(all.offsets, (std::vector<std::uint64_t>{0, 5, 9, 20011, 20013, 20022}));

  // A stretch ends where the next begins, also inside a line.
  EXPECT_EQ(read_lines(file, 5, 20013, 30000).lines, (std::vector<std::string>{"two", long_line, ""}));
  EXPECT_EQ(read_lines(file, 0, 7, 30000).lines, (std::vector<std::string>{"one", "tw"}));

  // Of a line longer than keep, keep + 1 bytes; a carriage return is then kept as read.
  EXPECT_EQ(read_lines(file, 9, 20011, 100).lines, (std::vector<std::string>{std::string(101, 'L')}));
  EXPECT_EQ(read_lines(file, 0, 5, 3).lines, (std::vector<std::string>{"one"}));  // "one\r" fits
  EXPECT_EQ(read_lines(file, 0, 5, 2).lines, (std::vector<std::string>{"one"}));
  EXPECT_EQ(read_lines(file, 20013, 20022, 4).lines, (std::vector<std::string>{"lone\r"}));  // cut at its CR
}

}  // namespace
}  // namespace tq
