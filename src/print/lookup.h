#pragma once
// Finding one word's line in index files without reading them through: every run of an
// index file ascends by word, so a binary search of each run's bytes finds the word's
// line there, and the lines of all runs make its pages. Blocks of the files read lately
// are kept in a cache of fixed size, so that words looked up near each other (a word and
// its plural) cost few reads.
//
// Memory: the cache (block_count blocks of block_size bytes), the lines of the word
// found, and a list of the runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indexfile/merge.h"

namespace tq {

class WordLookup {
 public:
  // inputs: each with its runs found (find_runs).
  explicit WordLookup(std::span<MergeInput> inputs);

  // The word's line of each run that has the word, without line ends: false when no run
  // has it. word: capitals, at most 20 of them. The views stay valid until the next call.
  bool find(std::string_view word, std::vector<std::string_view>& lines);
  bool has(std::string_view word);

  static constexpr std::size_t block_size = 4096;
  static constexpr std::size_t block_count = 32;

 private:
  struct Run {
    MergeInput* in;
    std::uint64_t begin;
    std::uint64_t end;
  };
  struct Block {
    const MergeInput* in = nullptr;
    std::uint64_t number = 0;
    std::size_t len = 0;
    std::uint64_t used = 0;  // when it was last read, for the choice of one to replace
    std::array<char, block_size> bytes;
  };

  bool find_in_run(const Run& run, std::string_view field, std::uint64_t& at);
  const Block& block(MergeInput& in, std::uint64_t number);
  // The byte at offset, or -1 past the end of the file.
  int byte_at(MergeInput& in, std::uint64_t offset);
  // Where the line after the one that holds offset starts; end when none starts before it.
  std::uint64_t next_line(MergeInput& in, std::uint64_t offset, std::uint64_t end);
  // The word field of the line at offset; false when the file has fewer bytes than that.
  bool field_at(MergeInput& in, std::uint64_t offset, std::uint64_t end, std::string& field);
  void read_line(MergeInput& in, std::uint64_t offset, std::uint64_t end, std::string& line);
  [[noreturn]] void changed(const MergeInput& in) const;

  std::vector<Run> runs_;
  std::vector<Block> blocks_;
  std::uint64_t clock_ = 0;
  std::vector<std::string> found_;  // the lines of the last word found
  std::string field_;               // scratch
};

}  // namespace tq
