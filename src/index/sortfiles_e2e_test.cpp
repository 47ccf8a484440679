// The sort phase through the real binary: capacity, files of earlier runs, index faults.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::Files;
using testing::index_line;
using testing::omit_words;
using testing::run_console;
using testing::Sandbox;
using testing::write_omit;

const std::string head(banner);

struct SortE2E : ::testing::Test {
  Sandbox box;
  SortE2E() { write_omit(box); }
  testing::RunResult run(const std::string& text, const testing::RunOptions& opt = {}) {
    box.write("BOOK.TXT", text);
    return box.run({"BOOK.TXT"}, opt);
  }
};

TEST_F(SortE2E, LetterOf1498EntriesIsIndexed) {
  std::string file;
  for (int i = 0; i < 1497; ++i) file += bucket_line("BEACON", i + 1);
  box.write("BOOK.Bvz", file);
  const auto r = run("beacon\n");  // the 1,498th entry, a repeat of page 1
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head + run_console(1, 1, "B", "BOOK.tql"));
  std::string pages;
  for (int i = 2; i <= 1497; ++i) pages.append(",").append(std::to_string(i));
  EXPECT_EQ(box.files(), (Files{{"TALQUILL.OMT", omit_words}, {"BOOK.TXT", "beacon\n"},
                                {"BOOK.tql", index_line("BEACON", 1, pages)}}));
}

TEST_F(SortE2E, LetterOf1499EntriesStopsTheRunAndKeepsItsFile) {
  std::string file;
  for (int i = 0; i < 1498; ++i) file += bucket_line("CAIRN", i);
  box.write("BOOK.Cvz", file);
  const auto r = run("anchor cairn\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, head +
                       "\nReading...\nPage: 1\n\rOrganizing the A's\rOrganizing the C's"
                       "\nCANNOT COMPLETE. BOOK.Cvz TOO BIG");
  // A is in the index and its bucket file gone; C is kept whole for a later run.
  EXPECT_EQ(box.files(), (Files{{"TALQUILL.OMT", omit_words}, {"BOOK.TXT", "anchor cairn\n"},
                                {"BOOK.tql", index_line("ANCHOR", 1)},
                                {"BOOK.Cvz", file + bucket_line("CAIRN", 1)}}));
}

TEST(SortDotDestinationE2E, TooBigNamesTheBucketFileAsItStandsInItsDirectory) {
  // A destination that ends in one or two dots is joined to the base name with nothing
  // between, so the dots begin the bucket file's own name; the message shows that name.
  struct Case {
    const char* cwd;
    const char* dest;
    const char* bucket;  // where the run leaves it, from the sandbox
    const char* shown;
  };
  const Case cases[] = {
      {"", ".", ".BOOK.Tvz", ".BOOK.Tvz"},
      {"sub", "..", "sub/..BOOK.Tvz", "..BOOK.Tvz"},
      {"", "sub/..", "sub/..BOOK.Tvz", "..BOOK.Tvz"},
      {"", "A:.", "A:.BOOK.Tvz", ".BOOK.Tvz"},  // a drive prefix is not part of the name
  };
  // One T word on each of 1,499 pages: one entry more than a letter can hold.
  std::string text = "tide";
  std::string pages = "\nReading...\nPage: 1";
  std::string bucket = bucket_line("TIDE", 1);
  for (int p = 2; p <= 1499; ++p) {
    text += "\ftide";
    pages += "\rPage: " + std::to_string(p);
    bucket += bucket_line("TIDE", p);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    // On Windows A: is a drive, not part of a name.
    if (testing::testing_windows_binary() && std::string_view(c.dest).starts_with("A:")) continue;
    Sandbox box;
    box.mkdir("sub");
    const std::string at = *c.cwd ? std::string(c.cwd) + "/" : "";
    write_omit(box, at);
    box.write(at + "BOOK.TXT", text);
    testing::RunOptions opt;
    opt.cwd = c.cwd;
    const auto r = box.run({"BOOK.TXT", c.dest}, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, head + pages + "\n\rOrganizing the T's\nCANNOT COMPLETE. " + c.shown + " TOO BIG");
    EXPECT_EQ(box.files(), (Files{{"sub/", ""}, {at + "TALQUILL.OMT", omit_words}, {at + "BOOK.TXT", text},
                                  {c.bucket, bucket}}));
  }
}

TEST_F(SortE2E, FilesOfAnEarlierRunAreExtended) {
  box.write("BOOK.tql", index_line("OLDER", 1));
  box.write("BOOK.Svz", bucket_line("SHOULD", 100) + bucket_line("SHOULD", 12) +
                            bucket_line("SHOULDER", 3));
  box.write("BOOK.Evz", "");  // an empty bucket file: opened, sorted, nothing written
  const auto r = run("should\fshould\fshould");  // pages 1, 2 and 3
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head + run_console(1, 3, "ES", "BOOK.tql"));
  EXPECT_EQ(box.read("BOOK.tql"),
            index_line("OLDER", 1) + index_line("SHOULD", 1, ",2,3,12,100") +
                index_line("SHOULDER", 3));
  EXPECT_FALSE(box.exists("BOOK.Svz"));
  EXPECT_FALSE(box.exists("BOOK.Evz"));
}

TEST_F(SortE2E, TwoRunsGiveTheIndexTwice) {
  run("compass rose\n");
  const std::string once = box.read("BOOK.tql");
  EXPECT_EQ(once, index_line("COMPASS", 1) + index_line("ROSE", 1));
  run("compass rose\n");
  EXPECT_EQ(box.read("BOOK.tql"), once + once);
}

TEST_F(SortE2E, EmptyBucketFileAloneMakesAnEmptyIndex) {
  box.write("BOOK.Qvz", "");
  const auto r = run("of it\n");
  EXPECT_EQ(r.out, head + run_console(1, 1, "Q", "BOOK.tql"));
  EXPECT_EQ(box.files(), (Files{{"TALQUILL.OMT", omit_words}, {"BOOK.TXT", "of it\n"}, {"BOOK.tql", ""}}));
}

TEST_F(SortE2E, OutputGoesToTheDestination) {
  box.mkdir("out");
  box.mkdir("texts");
  box.write("texts/Book.Txt", "harbour\n");
  const auto r = box.run({"texts/Book.Txt", "out/ignored.name"});
  EXPECT_EQ(r.out, head + run_console(1, 1, "H", "out/Book.tql"));
  EXPECT_EQ(box.read("out/Book.tql"), index_line("HARBOUR", 1));
  const auto same_dir = box.run({"texts/Book.Txt", "/"});
  EXPECT_EQ(same_dir.out, head + run_console(1, 1, "H", "texts/Book.tql"));
  EXPECT_EQ(box.read("texts/Book.tql"), index_line("HARBOUR", 1));
}

TEST_F(SortE2E, IndexThatCannotBeWrittenIsCutBackAndTheRunResumes) {
  const std::string text = "anchor beacon cairn\n";
  const std::string earlier = index_line("OLDER", 1);
  box.write("BOOK.tql", earlier);
  testing::RunOptions opt;
  // Room for the earlier line, A's line and part of B's.
  opt.file_size_limit = earlier.size() + 26 + 10;
  const auto r = run(text, opt);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, head +
                       "\nReading...\nPage: 1\n\rOrganizing the A's\rOrganizing the B's"
                       "\nCANNOT WRITE FILE: BOOK.tql");
  EXPECT_EQ(box.files(), (Files{{"TALQUILL.OMT", omit_words}, {"BOOK.TXT", text},
                                {"BOOK.tql", earlier + index_line("ANCHOR", 1)},
                                {"BOOK.Bvz", bucket_line("BEACON", 1)},
                                {"BOOK.Cvz", bucket_line("CAIRN", 1)}}));
  for (const char* name : {"BOOK.tql", "BOOK.Bvz", "BOOK.Cvz"}) box.remove(name);
  EXPECT_EQ(run(text).status, 0);
  EXPECT_EQ(box.read("BOOK.tql"),
            index_line("ANCHOR", 1) + index_line("BEACON", 1) + index_line("CAIRN", 1));
}

TEST_F(SortE2E, RecoveryDeletesTheBucketFilesTooForALargeLetter) {
  // 1,000 distinct A words: a letter that fits once, but not twice.
  std::string text;
  std::string reference;
  for (int i = 0; i < 1000; ++i) {
    std::string w = "a";
    for (int k = 0, n = i; k < 3; ++k, n /= 26) w += static_cast<char>('a' + n % 26);
    text += w + " ";
  }
  ASSERT_EQ(run(text).status, 0);
  reference = box.read("BOOK.tql");
  box.remove("BOOK.tql");
  testing::RunOptions opt;
  opt.file_size_limit = 1000 * 26 + 100;  // the bucket file fits, the letter's index lines do not
  const auto stopped = run(text, opt);
  ASSERT_EQ(stopped.status, 1);
  EXPECT_EQ(box.read("BOOK.Avz").size(), 1000u * 26);
  EXPECT_EQ(box.read("BOOK.tql"), "");
  // Deleting the index alone: the rerun adds the text's pairs again to those left, and
  // the letter no longer fits.
  box.remove("BOOK.tql");
  const auto appended = run(text);
  EXPECT_EQ(appended.status, 2);
  EXPECT_TRUE(appended.out.ends_with("CANNOT COMPLETE. BOOK.Avz TOO BIG")) << appended.out;
  // The recovery: the index file and the bucket files deleted, the same command again.
  box.remove("BOOK.Avz");
  if (box.exists("BOOK.tql")) box.remove("BOOK.tql");
  EXPECT_EQ(run(text).status, 0);
  EXPECT_EQ(box.read("BOOK.tql"), reference);
  EXPECT_EQ(box.files().size(), 3u);
}

TEST_F(SortE2E, IndexThatCannotBeOpenedKeepsTheBucketFile) {
  box.mkdir("BOOK.tql");
  const auto r = run("lantern\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, head + "\nReading...\nPage: 1\n\rOrganizing the L's\nCANNOT OPEN FILE: BOOK.tql");
  EXPECT_EQ(box.read("BOOK.Lvz"), bucket_line("LANTERN", 1));
}

}  // namespace
}  // namespace tq
