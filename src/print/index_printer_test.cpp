// The index printed by threads at once, batch by batch, is the index printed by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "common/helpers.h"
#include "indexfile/merge.h"
#include "print/printing.h"
#include "testing/lines.h"
#include "testing/tempdir.h"

namespace tq {
namespace {

using testing::index_line;

// Letters of a few entries each, words of many pages (ranges), plurals to fold, words
// the omit list drops (the first and the last of the index, one between letters) and a
// second run in the same file.
std::string first_file() {
  std::string out = index_line("AARDVARK", 1, ",2,3,4,9");
  for (const char* w : {"ABBEY", "ANCHOR", "ANCHORS", "BEACON", "BEACONS", "BOX", "BOXES", "CABLE"}) {
    out += index_line(w, 3, ",5,6,7,8,40,41,****");
  }
  std::string pages;
  for (int p = 2; p < 300; p += p % 5 == 0 ? 3 : 1) {
    pages += ',';  // in steps: GCC 12 warns wrongly about "," + string
    pages += std::to_string(p);
  }
  out += index_line("DECK", 1, pages) + index_line("DOCK", 12) + index_line("ZEBRA", 7);
  return out + index_line("ANCHORAGE", 2) + index_line("KEEL", 4, ",5,6") + index_line("KEELS", 9);
}

struct Printed {
  std::string out;
  std::string failure;
};

// How the files are checked and printed: by one thread, or by helpers, and then an
// input of one run in pieces of about piece_bytes.
struct Threads {
  Helpers* helpers = nullptr;
  std::uint64_t piece_bytes = check_stretch_bytes;
  std::size_t batch_bytes = PrintThreads{}.batch_bytes;
};

Printed print(const testing::TempDir& box, const std::vector<std::string>& files, PrintSettings settings,
              const OmittedWords& omit, const Threads& threads, bool change_after_check = false) {
  std::vector<MergeInput> inputs(files.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].name = box.path(files[i]);
    if (!inputs[i].file.open(inputs[i].name)) return {"", "cannot open"};
    find_runs(inputs[i], threads.helpers, threads.piece_bytes);
  }
  const std::string was = box.read(files[0]);
  if (change_after_check) {  // a page of DECK, the same length
    std::string changed = was;
    changed[changed.find("DECK") + 26] = '9';
    box.write(files[0], changed);
  }
  settings.threads = PrintThreads{threads.helpers, threads.batch_bytes};
  Printed p;
  try {
    print_index(inputs, settings, omit, nullptr, [&](std::string_view bytes) { p.out += bytes; });
  } catch (const Failure& f) {
    p.failure = f.message;
  }
  if (change_after_check) box.write(files[0], was);
  return p;
}

// Several files and runs, merged on the calling thread and printed in batches of any
// size; and one run printed in pieces cut at any place, the first piece or the last all
// omitted words, a piece of a letter's first entry or of its last.
TEST(PrintIndex, ThreadsPrintWhatOneThreadPrints) {
  testing::TempDir box;
  box.write("a.tql", first_file());
  box.write("b.tql", index_line("ANCHOR", 50) + index_line("BUOY", 8) + index_line("ZULU", 99));
  std::string one_run = first_file();
  one_run.resize(one_run.find("ANCHORAGE"));
  box.write("one.tql", one_run);
  OmittedWords omit;
  omit.add("aardvark dock zulu zebra", "omit", [](std::string_view) {});
  Helpers helpers(3);
  for (std::size_t format = 0; format < std::size(format_names); ++format) {
    for (int variant = 0; variant < 4; ++variant) {
      PrintSettings settings;
      settings.format = static_cast<Format>(format);
      settings.standalone = variant == 1;
      settings.headings = variant != 2;
      settings.fold = variant == 3;
      const std::string what = std::string(format_names[format]) + " variant " + std::to_string(variant);
      const Printed want = print(box, {"a.tql", "b.tql"}, settings, omit, {});
      ASSERT_EQ(want.failure, "");
      for (const std::size_t batch : {1u, 2u, 3u, 5u, 40u, 100u, 333u, 1000u, 100000u}) {
        const Printed got = print(box, {"a.tql", "b.tql"}, settings, omit, {&helpers, check_stretch_bytes, batch});
        EXPECT_EQ(got.failure, "");
        EXPECT_TRUE(got.out == want.out) << what << ", batch " << batch;
      }
      const Printed whole = print(box, {"one.tql"}, settings, omit, {});
      ASSERT_EQ(whole.failure, "");
      for (std::size_t pieces = 2; pieces <= 40; ++pieces) {
        const Printed got = print(box, {"one.tql"}, settings, omit, {&helpers, one_run.size() / pieces});
        EXPECT_EQ(got.failure, "");
        EXPECT_TRUE(got.out == whole.out) << what << ", " << pieces << " pieces";
      }
    }
  }
}

// An index whose every word is left out: nothing printed. A file changed after its
// check: the failure, after what one thread printed before it (in batches), or after a
// part of it (in pieces, whose digests are known apart).
TEST(PrintIndex, ThreadsFailAsOneThreadFails) {
  testing::TempDir box;
  box.write("a.tql", first_file());
  box.write("b.tql", index_line("BUOY", 8));
  Helpers helpers(3);
  OmittedWords none;
  OmittedWords all;
  all.add("aardvark abbey anchor anchors beacon beacons box boxes cable deck dock zebra anchorage keel keels buoy",
          "omit", [](std::string_view) {});
  const std::string changed = box.path("a.tql") + " changed while it was read";
  const PrintSettings settings;
  for (const bool change : {true, false}) {
    const OmittedWords& omit = change ? none : all;
    const Printed want = print(box, {"a.tql", "b.tql"}, settings, omit, {}, change);
    EXPECT_EQ(want.failure, change ? changed : "the index files have no word to print: nothing is written");
    EXPECT_EQ(want.out.empty(), !change);
    for (const std::size_t batch : {1u, 30u, 100000u}) {
      const Printed got = print(box, {"a.tql", "b.tql"}, settings, omit, {&helpers, check_stretch_bytes, batch}, change);
      EXPECT_EQ(got.failure, want.failure);
      EXPECT_TRUE(got.out == want.out) << change << " batch " << batch;
    }
  }
  box.write("a.tql", first_file().substr(0, first_file().find("ANCHORAGE")));
  const Printed whole = print(box, {"a.tql"}, settings, none, {}, true);
  EXPECT_EQ(whole.failure, changed);
  for (std::size_t pieces = 2; pieces <= 20; ++pieces) {
    const Printed got = print(box, {"a.tql"}, settings, none, {&helpers, first_file().size() / pieces}, true);
    EXPECT_EQ(got.failure, changed);
    EXPECT_TRUE(whole.out.starts_with(got.out)) << pieces << " pieces";
    EXPECT_EQ(print(box, {"a.tql"}, settings, all, {&helpers, first_file().size() / pieces}).failure,
              "the index files have no word to print: nothing is written");
  }
}

}  // namespace
}  // namespace tq
