// Looking a word up in the runs of index files gives the pages the merge gives it.
#include "print/lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexfile/indexline.h"
#include "print/pages.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Index files in a directory of their own, removed at the end.
class IndexFiles {
 public:
  IndexFiles() {
    std::string name = "tq-lookup-";  // built in steps: GCC 12 warns wrongly about "x" + string
    name += std::to_string(std::random_device{}());
    dir_ = fs::temp_directory_path() / name;
    fs::create_directories(dir_);
  }
  ~IndexFiles() {
    // With an error_code a failed removal is ignored instead of thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string add(const std::string& bytes) {
    std::string name = "f";
    name += std::to_string(count_++);
    const fs::path p = dir_ / (name + ".tql");
    // Binary mode keeps the line ends as given. The temporary stream closes with this statement,
    // so the bytes are written before the caller opens the file.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  fs::path dir_;
  int count_ = 0;
};

// The line comes without a line end, pages in the order of their strings; with no pages it is
// empty.
std::string line_of(std::string word, const std::set<std::string>& pages) {
  word.resize(20, ' ');
  std::string line;
  for (const std::string& p : pages) {
    if (line.empty()) {
      append_line_start(line, word, p);
    } else {
      append_further_page(line, p);
    }
  }
  return line;
}

std::string pages_of(const std::vector<std::string_view>& lines) {
  EntryPages pages;
  union_pages(lines, pages);
  std::string out;
  for (const EntryPage& p : pages) out += (p.overflow ? "****" : std::to_string(p.shown)) + ",";
  return out;
}

// The merge serves as the reference: random files are merged, then each pool word and two variants
// of it are looked up, and both presence and pages must agree.
TEST(WordLookup, FindsWhatTheMergeFinds) {
  std::mt19937 rng(20261226);
  std::vector<std::string> pool;  // ascending, with neighbours that share beginnings
  for (const char* stem : {"BOX", "FLY", "KEEP", "KEEPER", "LANTERN", "ZINC"}) {
    for (const char* end : {"", "AGE", "ERS", "ES", "IES", "S", "SS", "ZZZZZZZZZZZZZZZZ"}) {
      pool.push_back((std::string(stem) + end).substr(0, 20));
    }
  }
  std::sort(pool.begin(), pool.end());
  // KEEP with ERS and KEEPER with S both give KEEPERS; without this a run could hold that word
  // twice.
  pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
  for (int round = 0; round < 12; ++round) {
    IndexFiles files;
    std::vector<MergeInput> inputs(std::uniform_int_distribution<std::size_t>(1, 3)(rng));
    for (MergeInput& in : inputs) {
      std::string bytes;
      const bool lf = rng() % 2;
      for (int runs = std::uniform_int_distribution<int>(1, 4)(rng); runs > 0; --runs) {
        for (const std::string& w : pool) {
          if (rng() % 3 != 0) continue;
          std::set<std::string> pages;
          // Now and then a word on thousands of pages: a line of many blocks.
          const int n = rng() % 10 == 0 ? 3000 : std::uniform_int_distribution<int>(1, 8)(rng);
          for (int k = 0; k < n; ++k) {
            // A negative page wraps to 16 bits, so -1 is passed as 65535.
            const PageStr p = format_page(static_cast<std::uint16_t>(std::uniform_int_distribution<int>(-20, 9999)(rng)));
            pages.insert(std::string(p.data(), 4));
          }
          bytes += line_of(w, pages) + (lf ? "\n" : "\r\n");
        }
      }
      if (rng() % 2 && !bytes.empty()) bytes.erase(bytes.find_last_not_of("\r\n") + 1);  // no last line end
      in.name = files.add(bytes);
      ASSERT_TRUE(in.file.open(in.name));
      find_runs(in);
    }
    std::map<std::string, std::string> merged;
    merge_runs(inputs, [&](std::string_view line) {
      // The merged line's two-byte line end is cut off, and the key is the word field up to its
      // first blank, to match the unpadded words asked for below.
      const std::string_view l = line.substr(0, line.size() - 2);
      merged[std::string(word_field(l).substr(0, word_field(l).find(' ')))] = pages_of({l});
    });
    WordLookup lookup(inputs);
    std::vector<std::string_view> lines;
    for (const std::string& w : pool) {
      // The longer form of a 20-letter word has 21 letters and is turned away by its length. The
      // shorter form may be a pool word itself, as BOXSS gives BOXS, so merged decides what to
      // expect.
      for (const std::string& asked : {w, w + "A", w.substr(0, w.size() - 1)}) {
        const auto want = merged.find(asked);
        ASSERT_EQ(lookup.find(asked, lines), want != merged.end()) << asked << " in round " << round;
        EXPECT_EQ(lookup.has(asked), want != merged.end()) << asked;
        if (want != merged.end()) {
          // The views in lines are still good after has(), which leaves the found lines alone.
          EXPECT_EQ(pages_of(lines), want->second) << asked << " in round " << round;
        }
      }
    }
    // AAA sorts before the pool's words and the Zs after them, so these searches run off either
    // end of a run.
    EXPECT_FALSE(lookup.has("AAA"));
    EXPECT_FALSE(lookup.has("ZZZZZZZZZZZZZZZZZZZZ"));
  }
}

}  // namespace
}  // namespace tq
