#pragma once
// The scan a byte at a time, as the scan goes where no block fits: the plain form the
// tests hold the scan's block steps against. Only the tests, the fuzzer and the
// benchmarks link it.
#include "words/scanner.h"

namespace tq {

void scan_bytewise(TextReader& readfile, ScanState& st, RunSettings& s, const OmitList& omit,
                   Buckets& buckets);

// What it is made of, from the scan itself (scanner.cpp): the byte loop over the bytes
// from p to end, or up to and with the first byte that ends a word when to_word_end is
// set, which returns where it stopped; and the end of a word at a byte c that is no
// part of one.
const char* scan_bytes(const char* p, const char* end, bool to_word_end, ScanState& st, RunSettings& s,
                       const OmitList& omit, Buckets& buckets);
void end_word(ScanState& st, RunSettings& s, const OmitList& omit, Buckets& buckets, char c);

}  // namespace tq
