// The examples of tqprint in the README and the manual page, run as they are written:
// each file they show is made, and each command must print exactly what they show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Sandbox;

// A marked block: "FILE" (its text is a file to make), "tqprint ARGS" (what it prints),
// or "errors: tqprint ARGS" (what it reports on standard error).
struct Example {
  std::string mark;
  std::string text;
};

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(TALQUILL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// <!-- example: MARK --> and <!-- example errors: MARK -->, then a fenced block.
std::vector<Example> readme_examples(const std::string& readme) {
  std::vector<Example> out;
  const std::vector<std::string> lines = testing::text_lines(readme);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string mark = lines[i];
    if (!mark.starts_with("<!-- example") || !mark.ends_with(" -->")) continue;
    mark = mark.substr(5, mark.size() - 9);  // "example: ..." or "example errors: ..."
    // Built in steps: GCC 12 warns wrongly about "x" + string.
    const bool errors = mark.starts_with("example errors: ");
    mark = mark.substr(errors ? 16 : 9);
    if (errors) mark = std::string("errors: ") + mark;
    std::string text;
    for (i += 2; i < lines.size() && lines[i] != "```"; ++i) text += lines[i] + "\n";
    out.push_back({mark, text});
  }
  return out;
}

// The text of a manual page's nofill lines, its escapes read.
std::string unescaped(std::string line) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\(aq", "'"}, {"\\('e", "\xc3\xa9"}, {"\\(en", "\xe2\x80\x93"}, {"\\-", "-"}, {"\\e", "\\"}};
  for (const auto& [from, to] : escapes) {
    for (std::size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
  }
  return line;
}

// .\" example: MARK, then the lines between the next .nf and .fi. A mark that ends in
// "2>&1 >/dev/null" is of standard error.
std::vector<Example> manual_examples(const std::string& page) {
  std::vector<Example> out;
  const std::vector<std::string> lines = testing::text_lines(page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(".\\\" example: ")) continue;
    std::string mark = lines[i].substr(13);
    if (mark.ends_with(" 2>&1 >/dev/null")) {
      mark.resize(mark.size() - 16);
      mark = std::string("errors: ") + mark;
    }
    while (i < lines.size() && lines[i] != ".nf") ++i;
    std::string text;
    for (++i; i < lines.size() && lines[i] != ".fi"; ++i) text += unescaped(lines[i]) + "\n";
    out.push_back({mark, text});
  }
  return out;
}

std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> out;
  std::istringstream in(command);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

void run_examples(const std::vector<Example>& examples, const std::string& where) {
  ASSERT_GE(examples.size(), 4u) << where;
  Sandbox box;
  for (const Example& e : examples) {
    const bool errors = e.mark.starts_with("errors: ");
    const std::string command = errors ? e.mark.substr(8) : e.mark;
    if (!command.starts_with("tqprint ")) {
      std::string bytes = e.text;
      if (command.ends_with(".tql")) {  // as talquill writes it
        for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += 2) {
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), '\r');
        }
      }
      box.write(command, bytes);
      continue;
    }
    std::vector<std::string> args = words_of(command);
    args.erase(args.begin());
    const testing::RunResult r = testing::run_tqprint(box, args);
    EXPECT_EQ(r.status, 0) << where << ": " << command;
    EXPECT_EQ(errors ? r.err : r.out, e.text) << where << ": " << command;
  }
}

TEST(PrintDocsE2E, TheReadmesExamples) {
  run_examples(readme_examples(source_file("docs/guide.md")), "docs/guide.md");
}

TEST(PrintDocsE2E, TheManualPagesExamples) {
  run_examples(manual_examples(source_file("man/tqprint.1")), "man/tqprint.1");
}

}  // namespace
}  // namespace tq
