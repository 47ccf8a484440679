#pragma once
// The cross-references of a terms file, checked against its entries (terms.h).
#include <cstddef>
#include <string>
#include <vector>

#include "print/terms.h"

namespace tq {

struct TermsError {
  std::size_t line;
  std::string what;
};

// Finds the entry each reference names (TermRef::to; left empty when none has its text),
// and adds to errors what the file alone shows to be wrong: a reference to its own entry,
// a circle of references between entries with no pages of their own, and "see" followed
// by a word that is "also" mistyped when no entry has the text after "see".
void link_refs(std::vector<Term>& mains, std::vector<TermsError>& errors);

}  // namespace tq
