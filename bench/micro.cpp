// Micro-benchmarks of the hot path, each on in-memory data so that a change to it shows
// in isolation: the scanner's per-character loop, filing a word, the omit lookup.
// "allocs" counts heap allocations per iteration; the scan and filing make none.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocs.h"
#include "common/pagestr.h"
#include "common/settings.h"
#include "index/buckets.h"
#include "platform/textreader.h"
#include "textgen.h"
#include "words/omitlist.h"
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

// Words as the scanner files them: capitals, blank-filled to 20.
std::string filed(std::string word) {
  for (char& c : word) c = static_cast<char>(c & ~0x20);
  word.resize(word_len, ' ');
  return word;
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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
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

// A pair the bucket already holds, at slot `range(0)` of its filled slots.
void BM_FileHeld(benchmark::State& state) {
  RunSettings s;
  Buckets b;
  cleararrays(b);
  const PageStr page = format_page(1);
  std::vector<std::string> words;
  for (int i = 0; i < bucket_slots - 1; ++i) words.push_back(filed("word" + std::string(1, static_cast<char>('a' + i))));
  for (const std::string& w : words) fileinarray(b, s, w.c_str(), page.data());
  const std::string& held = words[static_cast<std::size_t>(state.range(0))];
  const std::size_t before = bench::allocation_count();
  for (auto _ : state) {
    fileinarray(b, s, held.c_str(), page.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FileHeld)->Arg(0)->Arg(bucket_slots - 2);

// New pairs: 17 distinct words into an empty bucket (the 18th would spill).
void BM_FileNew(benchmark::State& state) {
  RunSettings s;
  Buckets b;
  std::vector<std::string> words;
  for (int i = 0; i < bucket_slots - 1; ++i) words.push_back(filed("word" + std::string(1, static_cast<char>('a' + i))));
  const PageStr page = format_page(1);
  const std::size_t before = bench::allocation_count();
  for (auto _ : state) {
    cleararrays(b);
    for (const std::string& w : words) fileinarray(b, s, w.c_str(), page.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FileNew);

// The omit test on a mix of listed and unlisted words.
void BM_IsArticle(benchmark::State& state) {
  const OmitList omit = bench_omit();
  const std::vector<std::string> words = {"THE", "BASKET", "WHICH", "ZEBRA", "ABOUT", "LANTERN", "ONLY", "MEADOW"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(isarticle(omit, words[i].c_str()));
    i = (i + 1) % words.size();
  }
}
BENCHMARK(BM_IsArticle);

}  // namespace

BENCHMARK_MAIN();
