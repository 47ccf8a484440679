#pragma once
// Running talquill on texts and tqmerge on their indexes, for the merge tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/sandbox.h"

namespace tq::testing {

// Writes the text as `name` and indexes it into dest (ending in "/") from first_page on.
// Returns the index file's name in the sandbox, or "" when the text gave no index.
// With lines_per_page, pages are counted every that many lines too.
inline std::string index_text(const Sandbox& box, const std::string& name, const std::string& text,
                              const std::string& dest, long first_page, int lines_per_page = 0) {
  box.write(name, text);
  box.mkdir(dest);
  std::vector<std::string> args = {name, dest, std::to_string(first_page)};
  if (lines_per_page > 0) args.push_back(std::to_string(lines_per_page));
  const RunResult r = box.run(args);
  EXPECT_EQ(r.status, 0) << name << ": " << r.out;
  const std::string index = dest + name.substr(0, name.rfind('.')) + ".tql";
  return box.exists(index) ? index : "";
}

}  // namespace tq::testing
