#include "book/partfiles.h"

#include <algorithm>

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

bool same_word(const PairKey& a, const PairKey& b) {
  return a.head == b.head && a.middle == b.middle && a.rest >> 32 == b.rest >> 32;
}

// The page string of a pair: the last four of its bytes.
std::string_view page_of(const PairKey& pair, char (&page)[pnum_len]) {
  put_ordered(page, pair.rest << 32, pnum_len);
  return {page, pnum_len};
}

std::size_t group_of(const PairKey& pair) {
  return word_group(static_cast<char>(pair.head >> 56), static_cast<char>(pair.head >> 48 & 0xFF));
}

// Fast because the pairs are first put in the order of their groups in place, by a count
// of each group and a swap of each pair into its group, which leaves the comparisons of
// std::sort to the groups, a few hundredths of the pool each.
void sort_by_groups(std::vector<PairKey>& pairs) {
  std::array<std::size_t, word_groups + 1> start{};
  for (const PairKey& p : pairs) ++start[group_of(p) + 1];
  for (std::size_t g = 0; g < word_groups; ++g) start[g + 1] += start[g];
  std::array<std::size_t, word_groups> next{};
  std::copy(start.begin(), start.end() - 1, next.begin());
  for (std::size_t g = 0; g < word_groups; ++g) {
    while (next[g] < start[g + 1]) {
      const std::size_t to = group_of(pairs[next[g]]);
      if (to == g) {
        ++next[g];
      } else {
        std::swap(pairs[next[g]], pairs[next[to]++]);
      }
    }
  }
  for (std::size_t g = 0; g < word_groups; ++g) {
    const auto from = pairs.begin() + static_cast<std::ptrdiff_t>(start[g]);
    std::sort(from, pairs.begin() + static_cast<std::ptrdiff_t>(start[g + 1]));
  }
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
    : dir_(dir), worker_(worker), target_(std::move(target)), parts_kept_(std::max<std::size_t>(parts_kept, 1)) {
  pairs_.reserve(pool_pairs);
}

void PairPool::take(int, std::span<const HeldPair> pairs) {
  for (const HeldPair& p : pairs) {
    if (pairs_.size() == pool_pairs) make_room();
    pairs_.push_back(PairKey{ordered_native(p.head), ordered_native(p.middle), ordered_native(p.rest)});
  }
}

void PairPool::sort_pairs() {
  sort_by_groups(pairs_);
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
}

// Repeats take room for nothing: a pool that they fill by half or more goes on with its
// distinct pairs, and is written out only when they fill more.
void PairPool::make_room() {
  sort_pairs();
  if (pairs_.size() > pool_pairs / 2) write_part();
}

void PairPool::write_part() {
  LineWriter w(dir_.file("part" + std::to_string(worker_) + "-" + std::to_string(made_++) + ".tql"), target_,
               std::move(lines_));
  for (const PairKey& p : pairs_) w.add(p);
  parts_.push_back(w.finish());
  lines_ = w.take_lines();
  pairs_.clear();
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
  sort_pairs();
  if (!parts_.empty() && !pairs_.empty()) write_part();
  if (parts_.size() > parts_kept_) merge_last(parts_.size() - parts_kept_ + 1);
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
