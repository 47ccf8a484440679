#pragma once
// The omit lookup as a binary search of the sorted list: the plain twin the tests hold
// the scan's table of keys (omit_key_listed) against. Only the tests, the fuzzer and
// the benchmarks link it.
#include "words/omitlist.h"

namespace tq {

// 1 when the word equals an entry of the list, else 0.
int isarticle(const OmitList& list, const char* string);

}  // namespace tq
