#pragma once
// Plural and possessive forms printed as one entry with their singular (--fold). The
// forms, each from a singular S of the index:
//   S + S      for S not ending in S             KEEPER, KEEPERS (also KEEPER'S)
//   S + ES     for S ending in S, X, Z, CH, SH, O   BOX, BOXES; GLASS, GLASSES
//   S - Y + IES for S ending in a consonant and Y    FLY, FLIES
// A word folds into the first of its singulars, in that order, that is in the index and
// does not fold itself; it is then printed under that singular, with its pages. So a
// word that folds has a singular that is printed, and a word that is printed has none:
// folding the folded index again changes nothing.
//
// Whether a word is in the index is looked up in the index files themselves, so that
// the decision for each word costs a few lookups and no memory that grows.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "print/lookup.h"
#include "print/omit_list.h"

namespace tq {

// The singulars a word may be a form of, in the order they are tried.
std::vector<std::string> singulars(std::string_view word);
// The forms of a singular.
std::vector<std::string> plurals(std::string_view word);

class Folding {
 public:
  // A word is in the index when the lookup finds it and the omit list does not hold it.
  Folding(WordLookup& lookup, const OmittedWords& omit) : lookup_(lookup), omit_(omit) {}

  bool present(std::string_view word);
  // The singular a word is printed under, or "" when it is printed as itself.
  std::string target(std::string_view word);
  // The words printed under a word that is printed as itself: it, then its forms that
  // fold into it.
  std::vector<std::string> group(std::string_view head);

 private:
  struct Known {
    std::string word;
    bool present = false;
  };
  WordLookup& lookup_;
  const OmittedWords& omit_;
  std::array<Known, 256> known_{};  // words looked up lately, by a hash of the word
};

}  // namespace tq
