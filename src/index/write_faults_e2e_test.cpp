// Write faults through the real binary: a file size limit that makes each write of a run
// fail in turn (every spill of every letter, every letter's append to the index file).
// The run stops with the file's name and status 1, no file keeps part of a line, and a
// run without the limit then completes the index, losing nothing: after the recovery (the
// index file and the bucket files deleted), or with every file kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "driver/messages.h"
#include "testing/checks.h"
#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::bucket_line;
using testing::index_line;
using testing::Sandbox;
using testing::write_omit;

const std::string letters_used = "BFMSW";
constexpr std::size_t line_bytes = 26;  // a bucket file line with its CR LF
constexpr int slots = 18;               // pairs a letter holds before it spills

std::string word(char letter, int i) {
  return std::string(1, static_cast<char>(std::tolower(letter))) + "ol" + static_cast<char>('a' + i / 26) +
         static_cast<char>('a' + i % 26);
}

std::string upper(std::string w) {
  for (char& c : w) c = static_cast<char>(std::toupper(c));
  return w;
}

// Three pages; each letter's words in turn, so that the letters spill one after the other.
// Every pair of the text is distinct: 20 + 20 + 10 per letter, two spills and a rest.
struct Page {
  int from, to;
};
const Page pages[] = {{0, 20}, {10, 30}, {0, 10}};

std::string make_text() {
  std::string text;
  for (const Page& p : pages) {
    if (!text.empty()) text += "\f";
    for (int i = p.from; i < p.to; ++i) {
      for (const char l : letters_used) text += word(l, i) + " ";
      text += "\n";
    }
  }
  return text;
}

// One write of the run: the file, its size before and after.
struct Write {
  std::string file;
  std::size_t before = 0;
  std::size_t after = 0;
  char letter = 0;
};

std::vector<Write> writes_of(const std::string& index) {
  std::vector<Write> out;
  std::map<char, int> pairs;
  std::map<char, std::size_t> size;
  auto spill = [&](char l, std::size_t lines) {
    const std::string file = std::string("BOOK.") + l + "vz";
    out.push_back({file, size[l], size[l] + lines * line_bytes, l});
    size[l] += lines * line_bytes;
  };
  for (const Page& p : pages) {
    for (int i = p.from; i < p.to; ++i) {
      for (const char l : letters_used) {
        if (++pairs[l] % slots == 0) spill(l, slots);
      }
    }
  }
  for (const char l : letters_used) {
    if (pairs[l] % slots) spill(l, static_cast<std::size_t>(pairs[l] % slots));
  }
  std::size_t index_size = 0;
  for (const char l : letters_used) {
    std::size_t bytes = 0;
    for (const std::string& line : testing::lines_of(index)) bytes += line[0] == l ? line.size() : 0;
    out.push_back({"BOOK.tql", index_size, index_size + bytes, l});
    index_size += bytes;
  }
  return out;
}

TEST(WriteFaultsE2E, EveryWriteOfARunCanFailAndNothingIsLost) {
  const std::string text = make_text();
  std::string reference;
  {
    Sandbox box;
    write_omit(box);
    box.write("BOOK.TXT", text);
    ASSERT_EQ(box.run({"BOOK.TXT"}).status, 0);
    reference = box.read("BOOK.tql");
  }
  const std::vector<Write> writes = writes_of(reference);
  ASSERT_EQ(writes.size(), 4 * letters_used.size());  // two spills, a rest, an append each
  ASSERT_EQ(writes.back().after, reference.size());

  for (std::size_t e = 0; e < writes.size(); ++e) {
    const Write& w = writes[e];
    const bool index = w.file == "BOOK.tql";
    // The limit has to let every earlier write through, in whatever file: where an earlier
    // file grew larger, this one starts with lines already in it (the text's own pair
    // again for a bucket file, which the sort drops; a line of an earlier run for the index).
    std::size_t earlier = 0;
    for (std::size_t k = 0; k < e; ++k) {
      if (writes[k].file != w.file) earlier = std::max(earlier, writes[k].after);
    }
    const std::string pad_line = index ? index_line("PAD", 1) : bucket_line(upper(word(w.letter, 0)), 1);
    std::string pad;
    while (w.after + pad.size() <= earlier) pad += pad_line;
    const std::size_t low = std::max(earlier, w.before + pad.size());  // not one byte fits
    const std::size_t high = w.after + pad.size() - 1;                 // all but the last byte

    for (const bool remove_index : {true, false}) {
      const std::size_t limit = remove_index ? low : high;
      SCOPED_TRACE("write " + std::to_string(e) + " to " + w.file + ", limit " + std::to_string(limit));
      Sandbox box;
      write_omit(box);
      box.write("BOOK.TXT", text);
      if (!pad.empty()) box.write(w.file, pad);
      testing::RunOptions opt;
      opt.file_size_limit = limit;
      const auto r = box.run({"BOOK.TXT"}, opt);
      EXPECT_EQ(r.status, 1);
      const std::string message =
          index ? std::string("\rOrganizing the ") + w.letter + "'s\nCANNOT WRITE FILE: BOOK.tql"
                : "CANNOT WRITE FILE: " + w.file;
      EXPECT_TRUE(r.out.starts_with(banner) && r.out.ends_with(message)) << r.out;
      EXPECT_EQ(r.out.find("CANNOT"), r.out.rfind("CANNOT"));

      // The failed write is undone whole, and every file holds whole lines.
      EXPECT_EQ(box.read(w.file).size(), w.before + pad.size());
      for (const auto& [name, bytes] : box.files()) {
        if (name.size() == 8 && name.starts_with("BOOK.") && name.ends_with("vz")) {
          EXPECT_EQ(testing::bucket_file_problem(bytes), "") << name;
        } else if (name == "BOOK.tql") {
          EXPECT_EQ(testing::index_file_problem(bytes), "");
        } else {
          EXPECT_TRUE(name == "TALQUILL.OMT" || name == "BOOK.TXT") << name;
        }
      }

      // Run again without the limit: the index is completed after what it already held.
      if (remove_index) {
        for (const auto& [name, bytes] : box.files()) {
          if (name != "TALQUILL.OMT" && name != "BOOK.TXT") box.remove(name);
        }
      }
      const std::string kept = box.exists("BOOK.tql") ? box.read("BOOK.tql") : "";
      EXPECT_EQ(box.run({"BOOK.TXT"}).status, 0);
      EXPECT_EQ(box.read("BOOK.tql"), kept + reference);
      EXPECT_EQ(box.files().size(), 3u);  // no bucket file is left
    }
  }
}

}  // namespace
}  // namespace tq
