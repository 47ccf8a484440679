#pragma once
// Benchmark inputs, made from the generator's own word lists with a fixed seed, so every
// run of the benchmark reads the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tq::bench {

// (a) Sentences from a small vocabulary (at most 17 indexable words per initial letter)
// with ordinary punctuation and CR LF line ends, all on one page; about `bytes` long.
std::string vocab_text(std::size_t bytes);

// (b) `pages` pages, each ended by a form feed: mostly words the index drops (short
// words, omit-list words, numbers, Roman numerals) and three indexable words, whose
// initial letters take turns so that no letter nears the sort area's capacity.
std::string pages_text(int pages);

// (c) A book of `pages` pages of about `page_bytes` each: chapter headings, paragraphs,
// contractions, hyphenated and quoted words, numbers.
std::string book_text(int pages, std::size_t page_bytes);

// Text that reaches every rule of the scan, different for every seed: the words of the
// other inputs mixed with long words, odd apostrophes and hyphens, control bytes, bytes
// above 127, form feeds; about `bytes` long.
std::string mixed_text(std::uint64_t seed, std::size_t bytes);

// The omit file the benchmark runs with: the generators' omitted words, and the most
// frequent words of the real book (c) that the generated texts never use.
std::string omit_file();

}  // namespace tq::bench
