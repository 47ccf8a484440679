/*
 * Builds output file names by plain concatenation, so destdrivedir must already end in any
 * separator it needs.
 */
#include "common/names.h"

#include "platform/pathsplit.h"

namespace tq {

std::string index_name(const RunSettings& s) { return s.destdrivedir + s.holdfname + ".tql"; }

namespace {

// An alpha of 2 gives ".Cvz"; only 0 to 25 give a letter.
std::string bucket_suffix(int alpha) { return {'.', static_cast<char>('A' + alpha), 'v', 'z'}; }

}  // namespace

std::string bucket_name(const RunSettings& s, int alpha) {
  return s.destdrivedir + s.holdfname + bucket_suffix(alpha);
}

std::string bucket_leaf(const RunSettings& s, int alpha) {
  return std::string(last_component(s.destdrivedir)) + s.holdfname + bucket_suffix(alpha);
}

}  // namespace tq
