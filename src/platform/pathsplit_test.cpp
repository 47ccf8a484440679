/*
 * Checks fnsplit and last_component against tables of literal paths and results, then fnsplit once
 * more on a path built to be long. In the tables a mismatch prints the path it came from, and the
 * remaining rows still run, since the checks are EXPECT rather than ASSERT.
 */
#include "platform/pathsplit.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// One row: the path given, then the four parts wanted, with "" where a part must come out empty.
// The fields are compared by content, since the other side of each check is a std::string.
struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* file;
  const char* ext;
};

TEST(Fnsplit, Table) {
  const SplitCase cases[] = {
      {"C:\\TEXT\\BOOK.TXT", "C:", "\\TEXT\\", "BOOK", ".TXT"},
      {"BOOK.TXT", "", "", "BOOK", ".TXT"},
      {"A:BOOK", "A:", "", "BOOK", ""},
      {"..\\NOTES.V1.TXT", "", "..\\", "NOTES.V1", ".TXT"},
      {"CHAPTERSEVEN.TXT", "", "", "CHAPTERS", ".TXT"},
      {"texts/book.txt", "", "texts/", "book", ".txt"},        // the slash separates too
      {"a/b\\c.d", "", "a/b\\", "c", ".d"},                   // both kinds in one path
      {"D:\\OUT\\", "D:", "\\OUT\\", "", ""},
      {"D:\\OUT", "D:", "\\", "OUT", ""},
      {"D:", "D:", "", "", ""},
      {"OUT", "", "", "OUT", ""},
      {"5", "", "", "5", ""},
      {"D:\\OUT\\..", "D:", "\\OUT\\..", "", ""},              // dots belong to the directory
      {"D:.", "D:", ".", "", ""},
      {"..", "", "..", "", ""},
      {"book.", "", "", "book", "."},                          // a final dot is the extension
      {"book.text", "", "", "book", ".tex"},                   // extension cut to 4
      {".profile", "", "", "", ".pro"},
      {"   C:BOOK.TXT", "C:", "", "BOOK", ".TXT"},             // leading blanks skipped
      {"ab:c.txt", "", "", "ab:c", ".txt"},                    // a later colon is plain
      {"*?.TXT", "", "", "*?", ".TXT"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const PathParts p = fnsplit(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.file, c.file) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
  }
}

// The inputs are drive and directory joined, as in "D:..", where the drive must be skipped
// although no separator follows it.
TEST(LastComponent, WhatADirectoryEndsIn) {
  const char* const cases[][2] = {
      {"", ""},       {"out/", ""},   {"C:\\TEXT\\", ""}, {"D:", ""},        {".", "."},
      {"..", ".."},   {"D:.", "."},   {"D:..", ".."},     {"out/..", ".."}, {"a\\b/.", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(last_component(c[0]), c[1]) << c[0];
}

TEST(Fnsplit, DirectoryIsNeverCut) {
  // 302 characters with the two slashes, so that a limit on the directory would show, while the
  // same call must still cut the name to 8 and the extension to 4.
  const std::string dir = std::string(200, 'd') + "/" + std::string(100, 'e') + "/";
  const PathParts p = fnsplit(dir + "VERYLONGNAME.TEXT");
  EXPECT_EQ(p.dir, dir);
  EXPECT_EQ(p.file, "VERYLONG");
  EXPECT_EQ(p.ext, ".TEX");
}

}  // namespace
}  // namespace tq
