// Bucket files as a run leaves them, and a spill that cannot be written.
#include <gtest/gtest.h>

#include <string>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::Files;
using testing::omit_words;
using testing::Sandbox;
using testing::write_omit;

// Eighteen distinct S words: exactly one full spill of 18 lines (468 bytes).
std::string eighteen_s_words() {
  std::string text;
  for (int i = 0; i < 18; ++i) text += "sea" + std::string(1, static_cast<char>('a' + i)) + " ";
  return text;
}

TEST(BucketsE2E, RunStoppedInTheSortLeavesEveryBucketFile) {
  Sandbox box;
  write_omit(box);
  // Twenty S pairs: a spill of eighteen, then two more at the end of the text.
  const std::string text = "anchor sail\fsail mast " + eighteen_s_words() + "\n";
  box.write("BOOK.TXT", text);
  std::string too_big;
  for (int i = 0; i < 1499; ++i) too_big += bucket_line("ABACUS", i);
  box.write("BOOK.Avz", too_big);  // the sort stops at A, so the other files stay as written
  // A whole last line that lost its line feed gets it back before the spill's lines.
  const std::string seawall = bucket_line("SEAWALL", 3);
  box.write("BOOK.Svz", seawall.substr(0, seawall.size() - 1));
  std::string s_lines = bucket_line("SAIL", 1) + bucket_line("SAIL", 2);
  for (int i = 0; i < 18; ++i) s_lines += bucket_line("SEA" + std::string(1, static_cast<char>('A' + i)), 2);
  const auto r = box.run({"BOOK.TXT"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, std::string(banner) +
                       "\nReading...\nPage: 1\rPage: 2\n\rOrganizing the A's"
                       "\nCANNOT COMPLETE. BOOK.Avz TOO BIG");
  const Files want{
      {"TALQUILL.OMT", omit_words},
      {"BOOK.TXT", text},
      {"BOOK.Avz", too_big + bucket_line("ANCHOR", 1)},
      {"BOOK.Mvz", bucket_line("MAST", 2)},
      {"BOOK.Svz", seawall + s_lines},
  };
  EXPECT_EQ(box.files(), want);
}

TEST(BucketsE2E, SpillThatCannotBeWrittenIsUndone) {
  for (const std::string& earlier : {std::string(), bucket_line("SEAWALL", 3)}) {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", eighteen_s_words());
    if (!earlier.empty()) box.write("BOOK.Svz", earlier);
    testing::RunOptions opt;
    opt.file_size_limit = 200;  // room for part of the spill only
    const auto r = box.run({"BOOK.TXT"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(banner) + "\nReading...\nPage: 1CANNOT WRITE FILE: BOOK.Svz");
    EXPECT_EQ(box.read("BOOK.Svz"), earlier);  // cut back: no partial line
    EXPECT_FALSE(box.exists("BOOK.tql"));
  }
}

TEST(BucketsE2E, BucketFileInMissingDestination) {
  Sandbox box;
  write_omit(box);
  box.write("BOOK.TXT", "oar\n");
  const auto r = box.run({"BOOK.TXT", "nowhere/"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(banner) + "\nReading...\nPage: 1CANNOT OPEN FILE: nowhere/BOOK.Ovz");
}

}  // namespace
}  // namespace tq
