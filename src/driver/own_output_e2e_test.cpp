// A run never appends to, reads back or deletes its own source text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "driver/messages.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Files;
using testing::Sandbox;
using testing::write_omit;

const std::string text = "ships and storms\nand ledgers\n";

TEST(OwnOutputE2E, SourceNamedLikeItsOwnOutputIsRefused) {
  struct Case {
    const char* source;  // the file holding the text
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"notes.tql", {"notes.tql"}},
      {"BOOK.Svz", {"BOOK.Svz"}},
      {"BOOK.Avz", {"./BOOK.Avz"}},
      {"out/BOOK.Zvz", {"BOOK.Zvz", "out/"}},  // a source outside the destination, found there
  };
  for (const auto& c : cases) {
    Sandbox box;
    write_omit(box);
    box.write(c.source, text);
    if (std::string(c.source).starts_with("out/")) {
      ASSERT_EQ(::symlink("out/BOOK.Zvz", box.path("BOOK.Zvz").c_str()), 0);
    }
    const Files before = box.files();
    const auto r = box.run(c.args);
    EXPECT_EQ(r.status, 1) << c.source;
    EXPECT_EQ(r.out, std::string(banner) + "CANNOT USE SOURCE FILE AS OUTPUT: " + c.args[0]);
    EXPECT_EQ(box.files(), before) << c.source;
  }
}

TEST(OwnOutputE2E, OutputNameThatLinksToTheSourceIsRefused) {
  struct Case {
    const char* link;  // an output name in out/, made a link to the source BOOK.TXT
    bool hard;
  };
  for (const Case c : {Case{"out/BOOK.tql", false}, Case{"out/BOOK.Kvz", true},
                       Case{"out/BOOK.Avz", false}}) {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    box.mkdir("out");
    const std::string to = box.path(c.link);
    ASSERT_EQ(c.hard ? ::link(box.path("BOOK.TXT").c_str(), to.c_str())
                     : ::symlink("../BOOK.TXT", to.c_str()),
              0);
    const Files before = box.files();
    const auto r = box.run({"BOOK.TXT", "out/"});
    EXPECT_EQ(r.status, 1) << c.link;
    EXPECT_EQ(r.out, std::string(banner) + "CANNOT USE SOURCE FILE AS OUTPUT: BOOK.TXT");
    EXPECT_EQ(box.files(), before) << c.link;
  }
}

TEST(OwnOutputE2E, SameBaseNameInAnotherDirectoryRunsNormally) {
  Sandbox box;
  write_omit(box);
  box.write("texts/BOOK.tql", text);        // a text that happens to end in .tql
  box.write("BOOK.tql", "");                // an unrelated index in the current directory
  const auto r = box.run({"texts/BOOK.tql", "./"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(box.read("texts/BOOK.tql"), text);
  EXPECT_EQ(box.read("BOOK.tql"), testing::index_line("LEDGERS", 1) + testing::index_line("SHIPS", 1) +
                                      testing::index_line("STORMS", 1));
}

}  // namespace
}  // namespace tq
