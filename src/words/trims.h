#pragma once
// Trims and tests on a completed word: capital letters, NUL-terminated, not padded.
namespace tq {

// Cuts at most one contraction ending off the word, in place: "RE", "LL", "VE" or "NT",
// else "M" or "D". A word of fewer than two letters is left as it is.
void cut_contr(char* compilestr);

// 1 when every letter of the word is I, V or X (the empty word too), else 0.
// The word is never changed.
int isroman(const char* string);

}  // namespace tq
