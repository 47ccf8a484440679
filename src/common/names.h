#pragma once
// Output file names: destdrivedir + holdfname + a suffix, joined with nothing between.
#include <string>

#include "common/settings.h"

namespace tq {

// "BOOK.tql": the index file.
std::string index_name(const RunSettings& s);
// "BOOK.Avz" .. "BOOK.Zvz": the bucket file of letter index alpha (0 for A).
std::string bucket_name(const RunSettings& s, int alpha);
// The bucket file's name as a listing of its directory shows it: a destination that ends
// in "." or ".." is joined to the base name, so its dots begin the name (".BOOK.Avz").
std::string bucket_leaf(const RunSettings& s, int alpha);

}  // namespace tq
