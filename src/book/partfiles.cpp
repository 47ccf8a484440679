#include "book/partfiles.h"

#include <algorithm>

#include "book/sizes.h"
#include "common/failure.h"
#include "common/ordered.h"
#include "indexfile/indexline.h"

namespace tq {

namespace {

void put_ordered(char* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(v >> (56 - 8 * i) & 0xFF);
}

[[noreturn]] void fail_write(const std::string& target, const WorkFile& file) {
  throw Failure("tqbook: cannot write " + target + ": " + file.reason() + "\n", 1);
}

}  // namespace

PairPool::PairPool(const WorkDir& dir, unsigned worker, std::string target)
    : dir_(dir), worker_(worker), target_(std::move(target)) {
  pairs_.reserve(pool_pairs);
}

void PairPool::take(int, std::span<const HeldPair> pairs) {
  for (const HeldPair& p : pairs) {
    if (pairs_.size() == pool_pairs) write_part();
    pairs_.push_back(Key{ordered_native(p.head), ordered_native(p.middle), ordered_native(p.rest)});
  }
}

void PairPool::write_part() {
  if (pairs_.empty()) return;
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());

  PartFile part;
  part.path = dir_.file("part" + std::to_string(worker_) + "-" + std::to_string(parts_.size()) + ".tql");
  WorkFile file;
  if (!file.create(part.path)) fail_write(target_, file);
  std::string out;
  out.reserve(write_bytes + longest_index_line());
  std::uint64_t written = 0;
  int next_letter = 0;  // the first letter whose start is not yet known
  for (std::size_t n = 0; n < pairs_.size();) {
    // The word field, its zeros made blanks, and the first page string.
    char word[word_len];
    char page[pnum_len];
    put_ordered(word, pairs_[n].head, 8);
    put_ordered(word + 8, pairs_[n].middle, 8);
    put_ordered(word + 16, pairs_[n].rest, 4);
    std::replace(word, word + word_len, '\0', ' ');
    put_ordered(page, pairs_[n].rest << 32, 4);
    const int letter = word[0] - 'A';
    for (; next_letter <= letter; ++next_letter) part.letter_at[static_cast<std::size_t>(next_letter)] = written + out.size();
    append_line_start(out, std::string_view(word, word_len), std::string_view(page, pnum_len));
    const Key& first = pairs_[n];
    for (++n; n < pairs_.size() && pairs_[n].head == first.head && pairs_[n].middle == first.middle &&
              pairs_[n].rest >> 32 == first.rest >> 32;
         ++n) {
      put_ordered(page, pairs_[n].rest << 32, 4);
      append_further_page(out, std::string_view(page, pnum_len));
    }
    out += index_line_end;
    if (out.size() >= write_bytes) {
      if (!file.write(out)) fail_write(target_, file);
      written += out.size();
      out.clear();
    }
  }
  if (!file.write(out) || !file.close()) fail_write(target_, file);
  written += out.size();
  for (; next_letter <= letters; ++next_letter) part.letter_at[static_cast<std::size_t>(next_letter)] = written;
  parts_.push_back(std::move(part));
  pairs_.clear();
}

}  // namespace tq
