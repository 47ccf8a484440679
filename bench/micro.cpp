// Micro-benchmarks of the hot path, each on in-memory data so that a change to it shows
// in isolation: the scanner's per-character loop, filing a word, the omit lookups.
// "allocs" counts heap allocations per iteration; the scan and filing make none.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "allocs.h"
#include "common/pagestr.h"
#include "common/settings.h"
#include "index/buckets.h"
#include "index/buckets_plain.h"
#include "platform/textreader.h"
#include "textgen.h"
#include "words/omitlist.h"
#include "words/omitlist_plain.h"
#include "words/scanner.h"

namespace {

using namespace tq;

OmitList bench_omit() {
  const std::string text = bench::omit_file();
  TextReader in(text);
  OmitList list;
  load_articles(list, in);
  return list;
}

// Pairs as the scanner files them: the word in capitals, blank-filled to 20, page 1.
std::vector<wrec> pairs(int count) {
  std::vector<wrec> out;
  const PageStr page = format_page(1);
  for (int i = 0; i < count; ++i) {
    wrec pair{};
    pair.word.fill(' ');
    std::memcpy(pair.word.data(), "WORD", 4);
    pair.word[4] = static_cast<char>('A' + i);
    pair.word[word_len] = '\0';
    pair.pnum = page;
    out.push_back(pair);
  }
  return out;
}

void scan_text(benchmark::State& state, const std::string& text) {
  const OmitList omit = bench_omit();
  RunSettings s;  // one page: nothing is spilled, so no file is touched
  Buckets buckets;
  std::size_t allocs = 0;
  for (auto _ : state) {
    cleararrays(buckets);
    TextReader in(text);
    ScanState st = start_scan(s);
    const std::size_t before = bench::allocation_count();
    scan(in, st, s, omit, buckets);
    allocs += bench::allocation_count() - before;
    benchmark::DoNotOptimize(buckets);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

// The whole per-word path: words from the benchmark vocabulary, half of them indexed.
void BM_ScanVocabulary(benchmark::State& state) { scan_text(state, bench::vocab_text(1'000'000)); }
BENCHMARK(BM_ScanVocabulary);

// The per-character loop and word completion alone: no word is long enough to be filed.
void BM_ScanShortWords(benchmark::State& state) {
  std::string text;
  while (text.size() < 1'000'000) text += "It is up to us, as we go on: do so or no. 12 of 34 in 56.\r\n";
  scan_text(state, text);
}
BENCHMARK(BM_ScanShortWords);

// The scanner's pairs as the buckets hold them.
std::vector<HeldPair> held_pairs(int n) {
  std::vector<HeldPair> out;
  for (const wrec& p : pairs(n)) out.push_back(held_pair(p));
  return out;
}

// A pair the bucket already holds, at slot `range(0)` of its filled slots.
void BM_FileHeld(benchmark::State& state) {
  RunSettings s;
  Buckets b;
  cleararrays(b);
  const std::vector<HeldPair> held = held_pairs(bucket_slots - 1);
  for (const HeldPair& p : held) file_pair(b, s, p);
  const HeldPair& pair = held[static_cast<std::size_t>(state.range(0))];
  const std::size_t before = bench::allocation_count();
  for (auto _ : state) {
    file_pair(b, s, pair);
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FileHeld)->Arg(0)->Arg(bucket_slots - 2);

// New pairs: 17 distinct words into an empty bucket (the 18th would spill).
void BM_FileNew(benchmark::State& state) {
  RunSettings s;
  Buckets b;
  const std::vector<HeldPair> fresh = held_pairs(bucket_slots - 1);
  const std::size_t before = bench::allocation_count();
  for (auto _ : state) {
    cleararrays(b);
    for (const HeldPair& p : fresh) file_pair(b, s, p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fresh.size()));
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FileNew);

// The omit test on a mix of listed and unlisted words, each zero-filled as the scanner
// holds it: the binary search, and the scanner's table.
std::vector<std::array<char, omit_word_room>> lookup_words() {
  std::vector<std::array<char, omit_word_room>> out;
  for (const char* w : {"THE", "BASKET", "WHICH", "ZEBRA", "ABOUT", "LANTERN", "ONLY", "MEADOW"}) {
    std::array<char, omit_word_room> padded{};
    std::memcpy(padded.data(), w, std::strlen(w));
    out.push_back(padded);
  }
  return out;
}

template <int (*lookup)(const OmitList&, const char*)>
void omit_lookup(benchmark::State& state) {
  const OmitList omit = bench_omit();
  const auto words = lookup_words();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(omit, words[i].data()));
    i = (i + 1) % words.size();
  }
}
void BM_IsArticle(benchmark::State& state) { omit_lookup<isarticle>(state); }
BENCHMARK(BM_IsArticle);
void BM_OmitListed(benchmark::State& state) { omit_lookup<omit_listed>(state); }
BENCHMARK(BM_OmitListed);

}  // namespace

BENCHMARK_MAIN();
