#pragma once
// The omit file of the tests that are not about it: three common words, one line.
#include <string>

#include "testing/sandbox.h"

namespace tq::testing {

inline const std::string omit_words = "THE AND FOR\n";

// Writes that omit file into dir of the sandbox: "" for its root, else ending in "/".
inline void write_omit(const Sandbox& box, const std::string& dir = "") {
  box.write(dir + "TALQUILL.OMT", omit_words);
}

}  // namespace tq::testing
