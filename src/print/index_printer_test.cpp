// The index printed by threads at once, batch by batch, is the index printed by one.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/helpers.h"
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

Printed print(const testing::TempDir& box, const PrintSettings& settings, const OmittedWords& omit,
              bool change_after_check = false) {
  std::vector<MergeInput> inputs(2);
  const char* names[] = {"a.tql", "b.tql"};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].name = box.path(names[i]);
    if (!inputs[i].file.open(inputs[i].name)) return {"", "cannot open"};
    find_runs(inputs[i]);
  }
  if (change_after_check) {  // a page of DECK, within the file's first run
    std::string changed = first_file();
    changed[changed.find("DECK") + 26] = '9';
    box.write("a.tql", changed);
  }
  Printed p;
  try {
    print_index(inputs, settings, omit, nullptr, [&](std::string_view bytes) { p.out += bytes; });
  } catch (const Failure& f) {
    p.failure = f.message;
  }
  if (change_after_check) box.write("a.tql", first_file());
  return p;
}

TEST(PrintIndex, ThreadsPrintWhatOneThreadPrints) {
  testing::TempDir box;
  box.write("a.tql", first_file());
  box.write("b.tql", index_line("ANCHOR", 50) + index_line("BUOY", 8) + index_line("ZULU", 99));
  OmittedWords omit;
  omit.add("aardvark dock zulu", "omit", [](std::string_view) {});
  Helpers helpers(3);
  for (std::size_t format = 0; format < std::size(format_names); ++format) {
    for (int variant = 0; variant < 4; ++variant) {
      PrintSettings settings;
      settings.format = static_cast<Format>(format);
      settings.standalone = variant == 1;
      settings.headings = variant != 2;
      settings.fold = variant == 3;
      const Printed want = print(box, settings, omit);
      ASSERT_TRUE(want.failure.empty()) << want.failure;
      settings.threads.helpers = &helpers;
      for (const std::size_t batch : std::initializer_list<std::size_t>{1, 2, 3, 5, 40, 100, 333, 1000, 100000}) {
        settings.threads.batch_bytes = batch;
        const Printed got = print(box, settings, omit);
        EXPECT_EQ(got.failure, "");
        EXPECT_TRUE(got.out == want.out) << format_names[format] << " variant " << variant << " batch " << batch;
      }
    }
  }
}

// A failure found as the index is merged: what one thread printed before it, and the same
// failure; an index whose every word is left out: nothing printed.
TEST(PrintIndex, ThreadsFailAsOneThreadFails) {
  testing::TempDir box;
  box.write("a.tql", first_file());
  box.write("b.tql", index_line("BUOY", 8));
  Helpers helpers(3);
  OmittedWords none;
  OmittedWords all;
  all.add("aardvark abbey anchor anchors beacon beacons box boxes cable deck dock zebra anchorage keel keels buoy",
          "omit", [](std::string_view) {});
  for (const bool changed : {true, false}) {
    const OmittedWords& omit = changed ? none : all;
    PrintSettings settings;
    const Printed want = print(box, settings, omit, changed);
    EXPECT_EQ(want.failure, changed ? box.path("a.tql") + " changed while it was read"
                                    : "the index files have no word to print: nothing is written");
    EXPECT_EQ(want.out.empty(), !changed);
    settings.threads.helpers = &helpers;
    for (const std::size_t batch : std::initializer_list<std::size_t>{1, 30, 100000}) {
      settings.threads.batch_bytes = batch;
      const Printed got = print(box, settings, omit, changed);
      EXPECT_EQ(got.failure, want.failure);
      EXPECT_TRUE(got.out == want.out) << changed << " batch " << batch;
    }
  }
}

}  // namespace
}  // namespace tq
