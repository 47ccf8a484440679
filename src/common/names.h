#pragma once
// Output file names: destdrivedir + holdfname + a suffix, joined with nothing between.
#include <string>

#include "common/settings.h"

namespace tq {

// "BOOK.tql": the index file.
std::string index_name(const RunSettings& s);
// "BOOK.Avz" .. "BOOK.Zvz": the bucket file of letter index alpha (0 for A).
std::string bucket_name(const RunSettings& s, int alpha);
// The bucket file's name without destination, as a directory listing shows it.
std::string bucket_leaf(const RunSettings& s, int alpha);

}  // namespace tq
