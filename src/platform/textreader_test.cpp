// The DOS text reader on data in memory: carriage returns, Ctrl-Z, and tokens, also
// where they meet the edge of the reader's 64 KB buffer.
#include "platform/textreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tq {
namespace {

constexpr std::size_t buffer = 1 << 16;

std::string all_chunks(const std::string& bytes) {
  TextReader in(bytes);
  std::string out;
  for (std::string_view c = in.chunk(); !c.empty(); c = in.chunk()) out += c;
  return out;
}

std::string without_cr(std::string s) {
  std::erase(s, '\r');
  return s;
}

TEST(TextReader, DropsEveryCarriageReturnAndEndsAtCtrlZ) {
  const std::pair<std::string, std::string> cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"}, {"\r\r\r", ""},          {"\rab\r\rc\r", "abc"},
      {"no returns", "no returns"},     {"ab\x1a\r\ncd", "ab"},  {"\x1a" "after", ""},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(all_chunks(in), want) << in;
}

TEST(TextReader, CarriageReturnsAtTheBufferEdge) {
  std::string text;
  while (text.size() < 3 * buffer) text += "line of text\r\n";
  for (const std::size_t at : {buffer - 1, buffer, buffer + 1, 2 * buffer}) text.insert(at, "\r\r");
  EXPECT_EQ(all_chunks(text), without_cr(text));
  // A buffer that is all carriage returns yields nothing, and reading goes on after it.
  const std::string returns = std::string(buffer, '\r') + "end";
  EXPECT_EQ(all_chunks(returns), "end");
}

TEST(TextReader, TokensAcrossTheBufferEdge) {
  std::string text(buffer - 3, ' ');
  text += "ACROSS\tTWO\r\n\r\nBUFFERS" + std::string(buffer, ' ') + "LAST";
  TextReader in(text);
  std::vector<std::string> got;
  std::array<char, 32> out{};
  for (std::size_t len; (len = in.token(out)) != 0;) got.emplace_back(out.data(), len);
  EXPECT_EQ(got, (std::vector<std::string>{"ACROSS", "TWO", "BUFFERS", "LAST"}));
}

TEST(TextReader, TokenKeepsWhatFitsAndConsumesItsEnd) {
  TextReader in("ABCDEFGH XY");
  std::array<char, 3> out{};
  EXPECT_EQ(in.token(out), 8u);  // the full length, of which the first three are kept
  EXPECT_EQ(std::string(out.data(), out.size()), "ABC");
  EXPECT_EQ(in.chunk(), "XY");  // the blank after the token went with it
}

}  // namespace
}  // namespace tq
