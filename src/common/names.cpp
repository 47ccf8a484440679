#include "common/names.h"

namespace tq {

std::string index_name(const RunSettings& s) { return s.destdrivedir + s.holdfname + ".tql"; }

std::string bucket_leaf(const RunSettings& s, int alpha) {
  std::string name = s.holdfname + "._vz";
  name[name.size() - 3] = static_cast<char>('A' + alpha);
  return name;
}

std::string bucket_name(const RunSettings& s, int alpha) {
  return s.destdrivedir + bucket_leaf(s, alpha);
}

}  // namespace tq
