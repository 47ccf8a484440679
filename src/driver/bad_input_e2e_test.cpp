// Bad input through the real binary: random bytes as the source, as the omit file, as a
// bucket file left behind and as the arguments; a line of megabytes, a word of a million
// letters, paths of any length. Each run ends with its result or with a message naming
// the file; none crashes or hangs, and a completed run exits 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/names.h"
#include "common/pagestr.h"
#include "driver/args.h"
#include "driver/messages.h"
#include "platform/pathsplit.h"
#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::Files;
using testing::index_line;
using testing::lines_of;
using testing::omit_words;
using testing::RunResult;
using testing::Sandbox;
using testing::write_omit;

const std::string head(banner);
constexpr std::uint32_t seed = 20240605;  // fixed, so that a failure can be replayed

// Every run is bounded: a run still going after this long counts as hung.
testing::RunOptions bounded() {
  testing::RunOptions opt;
  opt.kill_after = std::chrono::seconds(60);
  return opt;
}

RunResult run_in(const Sandbox& box, const std::vector<std::string>& args) {
  const RunResult r = box.run(args, bounded());
  EXPECT_FALSE(r.killed) << "hung";
  return r;
}

// Bytes that are mostly letters, blanks and line ends, so that words form, with every
// other byte value mixed in.
std::string random_bytes(std::mt19937& rng, std::size_t n, std::string_view common) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (rng() % 10 < 7) {
      out += common[rng() % common.size()];
    } else {
      out += static_cast<char>(rng() % 256);
    }
  }
  return out;
}

const std::string_view text_bytes =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ      \n\n\r\f-'";

// The index of a text in a fresh sandbox with the given omit file; "" when none is made.
std::string index_of(const std::string& text, const std::string& omit_file = omit_words) {
  Sandbox box;
  box.write("TALQUILL.OMT", omit_file);
  box.write("BOOK.TXT", text);
  const RunResult r = run_in(box, {"BOOK.TXT"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.out.ends_with("\nINDEX DONE! It is: BOOK.tql")) << r.out;
  return box.exists("BOOK.tql") ? box.read("BOOK.tql") : "";
}

TEST(BadInputE2E, RandomSourceBytesGiveAWellFormedIndex) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 12; ++round) {
    const std::string text = random_bytes(rng, 1 + rng() % 32768, text_bytes);
    const std::string index = index_of(text);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(testing::index_file_problem(index), "");
    EXPECT_EQ(testing::index_order_problem(index), "");
    // Carriage returns count for nothing wherever they stand, and a Ctrl-Z ends the text.
    std::string with_crs;
    for (const char c : text) {
      with_crs += c;
      if (rng() % 8 == 0) with_crs += '\r';
    }
    EXPECT_EQ(index_of(with_crs), index);
    if (text.find('\x1a') == std::string::npos) {
      EXPECT_EQ(index_of(text + "\x1a" + random_bytes(rng, 2000, text_bytes)), index);
    }
  }
}

// The entries of an omit file as the loader sees them.
std::vector<std::string> omit_entries(const std::string& file) {
  std::string data;
  for (const char c : file) {
    if (c == '\x1a') break;
    if (c != '\r') data += c;
  }
  std::vector<std::string> out;
  std::string cur;
  for (const char c : data + " ") {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

TEST(BadInputE2E, RandomOmitFileIsUsedOrRefusedByName) {
  const std::string text =
      "The harbour ledger keeps every ship: anchor, beacon, cargo and the tide tables.\f"
      "Each page of the ledger names the ships that came and went.\n";
  const std::string full = index_of(text, "");
  const std::vector<std::string> vocabulary = {"HARBOUR", "LEDGER", "SHIP", "SHIPS", "THE",
                                               "CARGO",   "TIDE",   "EACH", "NAMES", "WENT"};
  std::mt19937 rng(seed + 1);
  std::set<int> outcomes;
  for (int round = 0; round < 24; ++round) {
    // Entries of random bytes, some of them words of the text: a list that fits, one of
    // too many entries, and one that may hold entries too long (and NUL bytes).
    const int mode = round % 3;
    const int count = static_cast<int>(mode == 1 ? 126 + rng() % 10 : rng() % 60);
    std::string file;
    for (int i = 0; i < count; ++i) {
      if (rng() % 3 == 0) {
        file += vocabulary[rng() % vocabulary.size()];
      } else {
        file += random_bytes(rng, 1 + rng() % (mode == 2 ? 40 : 10), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
      }
      const char* const seps[] = {" ", "\t", "\r\n", "\v", "\f", "\n"};  // a CR alone joins
      file += seps[rng() % 6];
      if (mode == 2 && rng() % 10 == 0) file += '\0';
    }
    if (mode == 1) std::replace(file.begin(), file.end(), '\x1a', 'Z');  // no early end
    const std::vector<std::string> entries = omit_entries(file);
    std::string refusal;
    for (const std::string& e : entries) {
      if (e.size() > 10) {
        refusal = "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: " + e.substr(0, 32) +
                  (e.size() > 32 ? "..." : "");
        break;
      }
    }
    if (refusal.empty() && entries.size() > 125) {
      refusal = "CANNOT USE TALQUILL.OMT: " + std::to_string(entries.size()) + " WORDS, ONLY 125 FIT";
    }
    SCOPED_TRACE("round " + std::to_string(round));
    Sandbox box;
    box.write("TALQUILL.OMT", file);
    box.write("BOOK.TXT", text);
    const RunResult r = run_in(box, {"BOOK.TXT"});
    if (!refusal.empty()) {
      outcomes.insert(refusal.find("FIT") != std::string::npos ? 2 : 1);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, head + refusal);
      EXPECT_EQ(box.files().size(), 2u);  // nothing written
      continue;
    }
    outcomes.insert(0);
    EXPECT_EQ(r.status, 0) << r.out;
    // The full index less the lines of the words the omit file names.
    std::set<std::string> omitted;
    for (const std::string& e : entries) omitted.insert(e.c_str());
    std::string want;
    for (const std::string& line : lines_of(full)) {
      if (!omitted.count(line.substr(0, line.find(' ')))) want += line;
    }
    EXPECT_EQ(box.exists("BOOK.tql") ? box.read("BOOK.tql") : "", want);
  }
  EXPECT_EQ(outcomes, (std::set<int>{0, 1, 2}));  // the rounds met every outcome
}

TEST(BadInputE2E, RandomBucketFileLeftBehindIsReadBackWithoutHarm) {
  // No word of the text begins with M, so the M part of the index is the foreign file's.
  const std::string text = "anchor beacon\fzephyr quay\nharbour\n";
  const std::string own = index_of(text);
  const std::size_t split = own.find("QUAY");
  ASSERT_NE(split, std::string::npos);
  std::mt19937 rng(seed + 2);
  for (int round = 0; round < 16; ++round) {
    const std::string foreign =
        random_bytes(rng, rng() % 3000, round % 2 ? "MOLE  12 \r\n" : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -*");
    SCOPED_TRACE("round " + std::to_string(round));
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    box.write("BOOK.Mvz", foreign);
    const RunResult r = run_in(box, {"BOOK.TXT"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(box.exists("BOOK.Mvz"));
    const std::string index = box.read("BOOK.tql");
    ASSERT_TRUE(index.starts_with(own.substr(0, split)));
    ASSERT_TRUE(index.ends_with(own.substr(split)));
    const std::string m_part = index.substr(split, index.size() - own.size());
    // Whatever the file held, its part is whole, distinct, sorted lines of the layout.
    std::string previous;
    for (const std::string& line : lines_of(m_part)) {
      EXPECT_TRUE(line.size() >= 27 && line.ends_with("\r\n") && line[20] == ' ') << line;
      EXPECT_EQ(line.substr(0, line.size() - 2).find_first_of("\r\n"), std::string::npos) << line;
      EXPECT_LT(previous, line.substr(0, 20));
      previous = line.substr(0, 20);
    }
  }
}

TEST(BadInputE2E, LineOfMegabytesAndWordsOfAMillionLetters) {
  std::string line;
  while (line.size() < (8u << 20)) line += "harbour ledger anchor beacon ";
  std::string alphabet;
  for (int i = 0; i < 1000000; ++i) alphabet += static_cast<char>('a' + i % 26);
  const std::string text = "start " + alphabet + "n't " + std::string(1000000, 'x') + " " +
                           std::string(999999, 'x') + "q " + line + "end";
  Sandbox box;
  write_omit(box);
  box.write("BOOK.TXT", text);
  const RunResult r = run_in(box, {"BOOK.TXT", "/", "/", "1"});  // one line: one page
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, head + testing::run_console(1, 1, "ABEHLSX", "BOOK.tql"));
  EXPECT_EQ(box.read("BOOK.tql"),
            index_line("ABCDEFGHIJKLMNOPQRST", 1) + index_line("ANCHOR", 1) + index_line("BEACON", 1) +
                index_line("END", 1) + index_line("HARBOUR", 1) + index_line("LEDGER", 1) +
                index_line("START", 1) + index_line(std::string(20, 'X'), 1));
}

TEST(BadInputE2E, PathsOfAnyLength) {
  Sandbox box;
  write_omit(box);
  std::string deep;  // about 2,500 characters, well within what the system allows
  for (int i = 0; i < 12; ++i) deep += std::string(200, static_cast<char>('a' + i)) + "/";
  box.write(deep + "BOOK.TXT", "harbour\n");
  const RunResult inside = run_in(box, {deep + "BOOK.TXT"});
  EXPECT_EQ(inside.status, 0);
  EXPECT_EQ(inside.out, head + testing::run_console(1, 1, "H", deep + "BOOK.tql"));
  EXPECT_EQ(box.read(deep + "BOOK.tql"), index_line("HARBOUR", 1));

  // Paths the system refuses: named whole in the message.
  const std::string too_long = deep + deep + "BOOK.TXT";
  const std::string long_name = std::string(300, 'n') + ".TXT";
  for (const std::string& source : {too_long, long_name}) {
    const RunResult r = run_in(box, {source});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, head + "CANNOT OPEN FILE: " + source);
  }
  const RunResult far = run_in(box, {deep + "BOOK.TXT", deep + deep});
  EXPECT_EQ(far.status, 1);
  EXPECT_EQ(far.out, head + "\nReading...\nPage: 1CANNOT OPEN FILE: " + deep + deep + "BOOK.Hvz");
}

// A random argument: any byte but NUL, with separators, dots, colons and digits common.
std::string random_arg(std::mt19937& rng) {
  return random_bytes(rng, rng() % 24, "/\\.:-0123456789 abAB");
}

TEST(BadInputE2E, ArgumentsOfAnyBytes) {
  if (testing::testing_windows_binary()) {
    GTEST_SKIP() << "a Windows command line is UTF-16 text, not bytes: Wine turns bytes that are "
                    "not UTF-8 into other characters, and backslashes separate directories there";
  }
  std::mt19937 rng(seed + 3);
  std::set<int> statuses;
  for (int round = 0; round < 60; ++round) {
    // A source that is no file: empty, blank, a directory, random bytes.
    const char* const odd[] = {"", " ", "/", ".", "..", "\\", ":"};
    std::vector<std::string> args{round < 7 ? odd[round] : round % 4 == 0 ? random_arg(rng) : "BOOK.TXT"};
    const std::size_t more = rng() % 5;
    for (std::size_t i = 0; i < more; ++i) args.push_back(random_arg(rng));
    for (std::string& a : args) {
      for (char& c : a) {
        if (c == '\0') c = 'z';  // a command word cannot hold a NUL
      }
    }
    if (args.size() >= 2) {
      // Keep every output inside the sandbox: no destination above or outside it.
      const std::string dir = fnsplit(args[1]).dir;
      if (dir.starts_with("/") || dir.find("..") != std::string::npos) args[1] = "/";
    }
    SCOPED_TRACE("round " + std::to_string(round));
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", "harbour\n");
    const RunResult r = run_in(box, args);
    statuses.insert(r.status);
    const RunSettings s = interpret_args(args);
    Files want{{"TALQUILL.OMT", omit_words}, {"BOOK.TXT", "harbour\n"}};
    if (args[0] != "BOOK.TXT") {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, head + "CANNOT OPEN FILE: " + args[0]);
    } else if (s.destdrivedir.find('/') != std::string::npos) {
      // A destination directory that does not exist: the first spill names its file.
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.out.ends_with("CANNOT OPEN FILE: " + bucket_name(s, 'H' - 'A'))) << r.out;
    } else {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(r.out.ends_with("\nINDEX DONE! It is: " + index_name(s))) << r.out;
      std::string line = index_line("HARBOUR", 1);
      line.replace(21, 4, format_page(s.pageno).data());
      want[index_name(s)] = line;
    }
    EXPECT_EQ(box.files(), want);
  }
  EXPECT_EQ(statuses, (std::set<int>{0, 1}));
}

}  // namespace
}  // namespace tq
