#include "book/partfiles.h"

#include <algorithm>
#include <tuple>

#include "book/lettermerge.h"
#include "book/sizes.h"
#include "book/twoletters.h"
#include "common/failure.h"
#include "common/ordered.h"
#include "indexfile/indexline.h"
#include "platform/files.h"

namespace tq {

namespace {

void put_ordered(char* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(v >> (56 - 8 * i) & 0xFF);
}

// The page string of a pair: the last four of its bytes.
std::string_view page_of(const PairKey& pair, char (&page)[pnum_len]) {
  put_ordered(page, pair.rest << 32, pnum_len);
  return {page, pnum_len};
}

std::size_t group_of(const PairKey& pair) {
  return word_group(static_cast<char>(pair.head >> 56), static_cast<char>(pair.head >> 48 & 0xFF));
}

// The words' table starts small, so that a short text's many workers do not each clear
// a large one, and doubles while it is more than half full.
constexpr int first_slot_bits = 10;

bool same_word(const PairKey& a, const PairKey& b) {
  return a.head == b.head && a.middle == b.middle && a.rest >> 32 == b.rest >> 32;
}

}  // namespace

LineWriter::LineWriter(const std::string& path, std::string target, std::string buffer)
    : target_(std::move(target)), to_file_(true), out_(std::move(buffer)) {
  out_.clear();
  part_.path = path;
  if (!file_.create(path)) throw Failure("cannot write " + target_ + ": " + file_.reason(), 1);
  out_.reserve(write_bytes + longest_index_line());
}

LineWriter::LineWriter() = default;

void LineWriter::end_line() {
  out_ += index_line_end;
  if (!to_file_ || out_.size() < write_bytes) return;
  if (!file_.write(out_)) throw Failure("cannot write " + target_ + ": " + file_.reason(), 1);
  written_ += out_.size();
  out_.clear();
}

void LineWriter::add(const PairKey& pair) {
  char page[pnum_len];
  if (any_ && same_word(pair, last_)) {
    if (pair != last_) append_further_page(out_, page_of(pair, page));
    last_ = pair;
    return;
  }
  if (any_) end_line();
  // The word field, its zeros made blanks.
  char word[word_len];
  put_ordered(word, pair.head, 8);
  put_ordered(word + 8, pair.middle, 8);
  put_ordered(word + 16, pair.rest, 4);
  std::replace(word, word + word_len, '\0', ' ');
  for (; next_group_ <= group_of(pair); ++next_group_) part_.group_at[next_group_] = written_ + out_.size();
  append_line_start(out_, std::string_view(word, word_len), page_of(pair, page));
  last_ = pair;
  any_ = true;
}

PartFile LineWriter::finish() {
  if (any_) out_ += index_line_end;
  if (!to_file_) {
    for (; next_group_ <= word_groups; ++next_group_) part_.group_at[next_group_] = out_.size();
    return part_;
  }
  if (!file_.write(out_) || !file_.close()) {
    throw Failure("cannot write " + target_ + ": " + file_.reason(), 1);
  }
  written_ += out_.size();
  out_.clear();
  for (; next_group_ <= word_groups; ++next_group_) part_.group_at[next_group_] = written_;
  return part_;
}

// Fast because each pair costs a step of a heap of the sets, where a look at every
// set's next pair would cost as many steps as there are workers.
void write_union(const std::vector<std::span<const PairKey>>& sets, LineWriter& w) {
  struct Head {
    const PairKey* at;
    const PairKey* end;
  };
  std::vector<Head> heap;
  for (const auto& s : sets) {
    if (!s.empty()) heap.push_back({s.data(), s.data() + s.size()});
  }
  const auto later = [](const Head& a, const Head& b) { return *b.at < *a.at; };
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Head& low = heap.back();
    w.add(*low.at);
    if (++low.at == low.end) {
      heap.pop_back();
    } else {
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }
}

PairPool::PairPool(const WorkDir& dir, unsigned worker, std::string target, std::size_t parts_kept)
    : slots_(std::size_t{1} << first_slot_bits), slot_bits_(first_slot_bits), dir_(dir), worker_(worker),
      target_(std::move(target)), parts_kept_(std::max<std::size_t>(parts_kept, 1)) {
  words_.reserve(pool_pairs);
  pages_.reserve(pool_pairs);
}

void PairPool::take(int, std::span<const HeldPair> pairs) {
  for (const HeldPair& p : pairs) {
    if (pages_.size() == pool_pairs) make_room();
    add(PairKey{ordered_native(p.head), ordered_native(p.middle), ordered_native(p.rest)});
  }
}

// The slot of a word: the one that holds it, or the empty one it would take.
std::uint32_t& PairPool::slot_of(std::uint64_t head, std::uint64_t middle, std::uint32_t tail) {
  constexpr std::uint64_t mix = 0x9e3779b97f4a7c15;
  const std::uint64_t hash = ((head * mix ^ middle) * mix ^ tail) * mix;
  const std::size_t last = slots_.size() - 1;
  for (auto at = static_cast<std::size_t>(hash >> (64 - slot_bits_));; at = (at + 1) & last) {
    std::uint32_t& slot = slots_[at];
    if (slot == 0) return slot;
    const Word& w = words_[slot - 1];
    if (w.head == head && w.middle == middle && w.tail == tail) return slot;
  }
}

void PairPool::grow_slots() {
  ++slot_bits_;
  slots_.assign(std::size_t{1} << slot_bits_, 0);
  for (std::size_t k = 0; k < words_.size(); ++k) {
    slot_of(words_[k].head, words_[k].middle, words_[k].tail) = static_cast<std::uint32_t>(k + 1);
  }
}

// Fast because a worker's text gives each word its pages in order: a repeat is the
// word's last page, and only the words, not their pairs, are sorted when written out.
void PairPool::add(const PairKey& pair) {
  const auto page = static_cast<std::uint32_t>(pair.rest);
  const auto at = static_cast<std::uint32_t>(pages_.size());
  const auto tail = static_cast<std::uint32_t>(pair.rest >> 32);
  std::uint32_t& slot = slot_of(pair.head, pair.middle, tail);
  if (slot == 0) {
    words_.push_back(Word{pair.head, pair.middle, tail, at, at, true});
    slot = static_cast<std::uint32_t>(words_.size());
    if (2 * words_.size() > slots_.size()) grow_slots();
  } else {
    Word& w = words_[slot - 1];
    const std::uint32_t last = pages_[w.last].page;
    if (page == last) return;
    if (page < last) w.in_order = false;  // pages that wrap past the largest, or a test's
    pages_[w.last].next = at;
    w.last = at;
  }
  pages_.push_back(Page{page, 0});
}

// The pages of w in order, each once.
void PairPool::pages_of(const Word& w, std::vector<std::uint32_t>& pages) const {
  pages.clear();
  for (std::uint32_t at = w.first;; at = pages_[at].next) {
    pages.push_back(pages_[at].page);
    if (at == w.last) break;
  }
  if (!w.in_order) {
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  }
}

// Gives sink the pairs held, in order.
template <typename Sink>
void PairPool::each_pair(Sink&& sink) {
  std::sort(words_.begin(), words_.end(), [](const Word& a, const Word& b) {
    return std::tie(a.head, a.middle, a.tail) < std::tie(b.head, b.middle, b.tail);
  });
  std::vector<std::uint32_t> pages;
  for (const Word& w : words_) {
    pages_of(w, pages);
    for (const std::uint32_t page : pages) sink(PairKey{w.head, w.middle, std::uint64_t{w.tail} << 32 | page});
  }
}

// Pages out of order can repeat one another: once dropped, the pool goes on with its
// distinct pairs while they fill at most half of it, and is written out only when more.
void PairPool::make_room() {
  if (std::all_of(words_.begin(), words_.end(), [](const Word& w) { return w.in_order; })) {
    write_part();
    return;
  }
  std::vector<Page> kept;
  kept.reserve(pool_pairs);
  std::vector<std::uint32_t> pages;
  for (Word& w : words_) {
    pages_of(w, pages);
    w.first = static_cast<std::uint32_t>(kept.size());
    for (const std::uint32_t page : pages) kept.push_back(Page{page, static_cast<std::uint32_t>(kept.size() + 1)});
    w.last = static_cast<std::uint32_t>(kept.size() - 1);
    w.in_order = true;
  }
  pages_.swap(kept);
  if (pages_.size() > pool_pairs / 2) write_part();
}

void PairPool::clear() {
  words_.clear();
  pages_.clear();
  std::fill(slots_.begin(), slots_.end(), 0);
}

void PairPool::write_part() {
  LineWriter w(dir_.file("part" + std::to_string(worker_) + "-" + std::to_string(made_++) + ".tql"), target_,
               std::move(lines_));
  each_pair([&](const PairKey& p) { w.add(p); });
  parts_.push_back(w.finish());
  lines_ = w.take_lines();
  clear();
  merge_full_level();
}

// While the last parts_merged_at parts are of one level, they become one of the next.
void PairPool::merge_full_level() {
  while (parts_.size() >= parts_merged_at) {
    if (parts_[parts_.size() - parts_merged_at].level != parts_.back().level) return;
    merge_last(parts_merged_at);
  }
}

// The last n parts become one, of the level after theirs.
void PairPool::merge_last(std::size_t n) {
  const auto first = parts_.end() - static_cast<std::ptrdiff_t>(n);
  std::vector<Stretch> whole;
  for (auto p = first; p != parts_.end(); ++p) whole.push_back(Stretch{p->path, 0, p->group_at[word_groups]});
  PartFile merged;
  merged.path = dir_.file("part" + std::to_string(worker_) + "-" + std::to_string(made_++) + ".tql");
  merged.level = first->level + 1;
  merge_into(whole, merged.path, target_, &merged.group_at);
  for (const Stretch& s : whole) (void)delete_file(s.path);
  parts_.erase(first, parts_.end());
  parts_.push_back(merged);
}

// A pool that has written parts writes the rest too, so that each of its words' pages
// are in parts one after another, and keeps at most parts_kept of them, its youngest
// and smallest merged into one: the letters are then merged in one round, mostly by
// putting lines end to end.
void PairPool::settle() {
  if (!parts_.empty() && !pages_.empty()) write_part();
  if (parts_.size() > parts_kept_) merge_last(parts_.size() - parts_kept_ + 1);
  pairs_.reserve(pages_.size());
  each_pair([&](const PairKey& p) { pairs_.push_back(p); });
  words_ = {};
  pages_ = {};
  slots_ = {};
  std::size_t at = 0;
  for (std::size_t g = 0; g <= word_groups; ++g) {
    while (at < pairs_.size() && group_of(pairs_[at]) < g) ++at;
    group_at_[g] = at;
  }
}

std::span<const PairKey> PairPool::pairs_of(std::size_t from, std::size_t to) const {
  return std::span<const PairKey>(pairs_).subspan(group_at_[from], group_at_[to] - group_at_[from]);
}

}  // namespace tq
