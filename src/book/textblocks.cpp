#include "book/textblocks.h"

#include <algorithm>
#include <cstring>

#include "book/sizes.h"
#include "common/failure.h"
#include "platform/textreader.h"
#include "words/latin.h"
#include "words/letterrun.h"
#include "words/pagecount.h"

namespace tq {

namespace {

constexpr char ctrl_z = 26;

bool is_ivx(char c) {
  const char upper = static_cast<char>(c & ~0x20);
  return upper == 'I' || upper == 'V' || upper == 'X';
}

// Fills the buffer from its first `used` bytes on, as far as the text gives before a
// block is full; false once the text has ended (its end or a Ctrl-Z).
bool fill(const ReadBytes& read, char* buffer, std::size_t bytes, std::size_t& used, TextPlace& place) {
  while (used < bytes) {
    const std::size_t got = read(std::span<char>(buffer + used, bytes - used));
    if (got == 0) return false;
    place.bytes += got;
    const void* stop = std::memchr(buffer + used, ctrl_z, got);
    if (stop) {
      used = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer);
      return false;
    }
    used += got;
  }
  return true;
}

}  // namespace

BlockQueue::BlockQueue(std::size_t buffers, std::size_t bytes) : bytes_(bytes) {
  for (std::size_t i = 0; i < buffers; ++i) {
    // Not cleared: a buffer's pages are touched only as a block is read into them.
    storage_.emplace_back(new char[bytes_ + chunk_slack]);
    free_.push_back(storage_.back().get());
  }
}

char* BlockQueue::free_buffer() {
  std::unique_lock<std::mutex> hold(lock_);
  freed_.wait(hold, [this] { return stopped_ || !free_.empty(); });
  if (stopped_) return nullptr;
  char* buffer = free_.back();
  free_.pop_back();
  return buffer;
}

void BlockQueue::push(const Block& block) {
  if (in_turn_) {
    in_turn_(block);
    give_back(block.bytes);
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ready_.push_back(block);
  }
  pushed_.notify_one();
}

void BlockQueue::finish() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    finished_ = true;
  }
  pushed_.notify_all();
}

std::optional<Block> BlockQueue::pop() {
  std::unique_lock<std::mutex> hold(lock_);
  pushed_.wait(hold, [this] { return stopped_ || finished_ || !ready_.empty(); });
  if (stopped_ || ready_.empty()) return std::nullopt;
  const Block block = ready_.front();
  ready_.pop_front();
  return block;
}

void BlockQueue::give_back(char* buffer) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(buffer);
  }
  freed_.notify_one();
}

void BlockQueue::stop() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  freed_.notify_all();
  pushed_.notify_all();
}

std::size_t word_cut(std::string_view bytes) {
  std::size_t n = bytes.size();
  while (n > 0 && joins_word(bytes[n - 1])) --n;
  return n;
}

std::string short_word_form(std::string_view word_start) {
  std::string letters;
  bool apostrophe = false;
  constexpr std::size_t head = 20;
  constexpr std::size_t tail = 2;
  for (const char c : word_start) {
    if (c == '\'') apostrophe = true;
    if (!is_letter(c)) continue;
    if (letters.size() < head + 1 + tail) {
      letters += c;
      continue;
    }
    // Full: the letter that stands for the dropped ones takes the older of the last
    // two into its count, and the new letter goes last.
    const bool roman = is_ivx(letters[head]) && is_ivx(letters[head + 1]);
    letters[head] = roman ? 'I' : 'A';
    letters[head + 1] = letters[head + 2];
    letters[head + 2] = c;
  }
  if (apostrophe) letters += '\'';
  return letters;
}

void read_blocks(const ReadBytes& read, TextPlace start, const RunSettings& s, BlockQueue& queue,
                 const std::function<void(const TextPlace&, bool read_all)>& progress) {
  TextPlace place = start;
  std::string carry;
  for (bool more = true; more;) {
    char* buffer = queue.free_buffer();
    if (!buffer) return;
    std::memcpy(buffer, carry.data(), carry.size());
    std::size_t used = carry.size();
    carry.clear();
    more = fill(read, buffer, queue.block_size(), used, place);
    // The bytes that may begin a character cut at the block's end go on with the next.
    const std::size_t held = read_latin_letters(std::span<char>(buffer, used), more, place.latin);
    std::size_t size = used;
    if (more) {
      size = word_cut(std::string_view(buffer, used - held));
      const std::string_view rest(buffer + size, used - held - size);
      carry = rest.size() <= carry_limit ? std::string(rest) : short_word_form(rest);
      carry.append(buffer + used - held, held);
    }
    if (size == 0) {
      queue.give_back(buffer);
      continue;
    }
    std::memset(buffer + size, 0, chunk_slack);
    const Block block{buffer, size, place.pageno, place.lineno};
    count_pages(std::string_view(buffer, size), s, place);
    queue.push(block);
    progress(place, false);
  }
  queue.finish();
  progress(place, true);
}

}  // namespace tq
