#pragma once
// Filing a pair given as its record, a word and a page string, as the scan once filed
// its words: the buckets' entry for the tests and the benchmarks, which build pairs
// from words. Only they link it.
#include "common/wrec.h"
#include "index/buckets.h"

namespace tq {

// A pair as the buckets hold it, from its record: a word (20 characters, blank-filled)
// and its page string.
HeldPair held_pair(const wrec& pair);

// Files a pair: a word (20 characters, blank-filled, beginning with a capital letter)
// and its page string, NUL-filled past its end, unless its bucket already holds the
// pair; spills the bucket when full.
void fileinarray(Buckets& b, const RunSettings& s, const wrec& pair);

}  // namespace tq
