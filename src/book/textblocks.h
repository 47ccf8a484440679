#pragma once
// The text cut into blocks that the workers scan apart, each from its own page and line.
// A block ends just after a byte that ends a word, where the scan holds nothing of a word
// and no apostrophe: whatever follows it begins afresh. The bytes after that byte, the
// start of a word that goes on, are carried to the front of the next block.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/sizes.h"
#include "common/settings.h"
#include "platform/sourcefile.h"
#include "words/latin.h"
#include "words/textranges.h"

namespace tq {

struct Block {
  char* bytes = nullptr;  // followed by the scanner's slack: a NUL, then zeros
  std::size_t size = 0;
  std::uint16_t pageno = 1;  // the page and line its first byte is on
  std::int16_t lineno = 1;
};

// A fixed set of buffers going round from the reader to the workers and back. Each call
// waits as long as it must; once stopped, none waits any more.
class BlockQueue {
 public:
  // bytes: a block's most, from block_bytes to largest_block_bytes.
  explicit BlockQueue(std::size_t buffers, std::size_t bytes = block_bytes);
  std::size_t block_size() const { return bytes_; }
  char* free_buffer();  // nullptr once stopped
  void push(const Block& block);
  void finish();  // the reader has pushed its last block
  std::optional<Block> pop();  // nothing once finished and empty, or stopped
  void give_back(char* buffer);
  void stop();
  // From now on each block pushed is scanned at once by scan, in the reader's own
  // thread, and its buffer is free again: for a system without threads.
  void serve_in_turn(std::function<void(const Block&)> scan) { in_turn_ = std::move(scan); }

 private:
  std::function<void(const Block&)> in_turn_;
  std::size_t bytes_;
  std::vector<std::unique_ptr<char[]>> storage_;
  std::mutex lock_;
  std::condition_variable freed_;  // the reader waits on it
  std::condition_variable pushed_;  // the workers wait on it
  std::vector<char*> free_;
  std::deque<Block> ready_;
  bool finished_ = false;
  bool stopped_ = false;
};

// The bytes of a block up to and with its last byte that ends a word; 0 when none does.
std::size_t word_cut(std::string_view bytes);

// The start of a word, all letters, hyphens, apostrophes and carriage returns, as a few
// bytes that leave the scan as the whole would: its first 20 letters, one letter for
// the letters it drops (I when each of them is I, V or X, else A), its last two letters,
// and an apostrophe when it had one. At most 24 bytes.
std::string short_word_form(std::string_view word_start);

// Reads the whole text into blocks for the queue, then finishes it, its UTF-8 Latin
// letters read as their base letters (words/latin.h); its first byte is on start's page
// and line. progress is told where the reader is after each block, and at the end with
// read_all set. The first Ctrl-Z ends the text.
void read_blocks(const ReadBytes& read, TextPlace start, const RunSettings& s, BlockQueue& queue,
                 const std::function<void(const TextPlace&, bool read_all)>& progress);

}  // namespace tq
