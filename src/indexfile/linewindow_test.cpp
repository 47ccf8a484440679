// Lines of a stretch of a file, seen in a buffer smaller than the file.
#include "indexfile/linewindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/tempdir.h"

namespace tq {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<std::string> bytes;      // with their line ends
  std::vector<std::uint64_t> offsets;  // where each line starts
  LineWindow::Got last = LineWindow::Got::end;
  std::uint64_t read_to = 0;
};

Read read_lines(const InputFile& file, std::uint64_t begin, std::uint64_t end, std::size_t buffer_size) {
  Read got;
  std::vector<char> buffer(buffer_size);
  LineWindow window(file, begin, end, buffer);
  for (std::uint64_t at = window.offset(); (got.last = window.next()) == LineWindow::Got::line; at = window.offset()) {
    got.lines.emplace_back(window.line());
    got.bytes.emplace_back(window.bytes());
    got.offsets.push_back(at);
  }
  got.read_to = window.read_to();
  return got;
}

using Lines = std::vector<std::string>;

TEST(LineWindow, LinesAcrossReadsAndStretches) {
  const std::string long_line(20000, 'L');
  const std::string bytes = "one\r\ntwo\n" + long_line + "\r\n\r\nlone\rcr\r\nlast\r";
  testing::TempDir box;
  box.write("f.tql", bytes);
  InputFile file;
  ASSERT_TRUE(file.open(box.path("f.tql")));

  // Every buffer that holds the longest line with its line end gives the same lines.
  for (const std::size_t size : {std::size_t{20002}, std::size_t{20003}, std::size_t{32768}, std::size_t{70000}}) {
    const Read all = read_lines(file, 0, UINT64_MAX, size);
    EXPECT_EQ(all.lines, (Lines{"one", "two", long_line, "", "lone\rcr", "last"})) << size;
    EXPECT_EQ(all.bytes, (Lines{"one\r\n", "two\n", long_line + "\r\n", "\r\n", "lone\rcr\r\n", "last\r"})) << size;
    EXPECT_EQ(all.offsets, (std::vector<std::uint64_t>{0, 5, 9, 20011, 20013, 20022})) << size;
    EXPECT_EQ(all.last, LineWindow::Got::end);
    EXPECT_EQ(all.read_to, bytes.size());
  }
  // A stretch ends where the next begins, also inside a line.
  EXPECT_EQ(read_lines(file, 5, 20013, 30000).lines, (Lines{"two", long_line, ""}));
  EXPECT_EQ(read_lines(file, 0, 7, 30000).lines, (Lines{"one", "tw"}));
  // A stretch past the end of the file reads to its end.
  const Read past = read_lines(file, 20013, 30000, 64);
  EXPECT_EQ(past.lines, (Lines{"lone\rcr", "last"}));
  EXPECT_EQ(past.read_to, bytes.size());
  // A line that does not fit with its line end.
  const Read cut = read_lines(file, 0, UINT64_MAX, 20001);
  EXPECT_EQ(cut.lines, (Lines{"one", "two"}));
  EXPECT_EQ(cut.last, LineWindow::Got::too_long);
}

// A larger buffer after too_long, and a buffer filled before the window reads.
TEST(LineWindow, MovedAndPreloadedBuffers) {
  const std::string bytes = "first line\nsecond line, longer than the first\nthird\n";
  testing::TempDir box;
  box.write("f.tql", bytes);
  InputFile file;
  ASSERT_TRUE(file.open(box.path("f.tql")));

  std::vector<char> small(16);
  std::vector<char> large(100);
  LineWindow window(file, 0, bytes.size(), small);
  ASSERT_EQ(window.next(), LineWindow::Got::line);
  EXPECT_EQ(window.line(), "first line");
  ASSERT_EQ(window.next(), LineWindow::Got::too_long);
  window.move_to(large);
  ASSERT_EQ(window.next(), LineWindow::Got::line);
  EXPECT_EQ(window.line(), "second line, longer than the first");
  ASSERT_EQ(window.next(), LineWindow::Got::line);
  EXPECT_EQ(window.line(), "third");
  EXPECT_EQ(window.next(), LineWindow::Got::end);

  // Two stretches filled by one read: each window goes on from what it was given.
  std::vector<char> both(bytes.begin(), bytes.end());
  const std::size_t split = bytes.find("third");
  LineWindow a(file, 0, split, std::span<char>(both.data(), split));
  LineWindow b(file, split, bytes.size(), std::span<char>(both.data() + split, bytes.size() - split));
  a.preloaded(split);
  b.preloaded(3);  // "thi": the rest is read
  ASSERT_EQ(b.next(), LineWindow::Got::line);
  EXPECT_EQ(b.line(), "third");
  EXPECT_EQ(b.next(), LineWindow::Got::end);
  ASSERT_EQ(a.next(), LineWindow::Got::line);
  ASSERT_EQ(a.next(), LineWindow::Got::line);
  EXPECT_EQ(a.line(), "second line, longer than the first");
  EXPECT_EQ(a.next(), LineWindow::Got::end);
  EXPECT_EQ(a.read_to(), split);
}

}  // namespace
}  // namespace tq
