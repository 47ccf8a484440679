#pragma once
// The sort phase: each letter's bucket file, A to Z, is read, sorted, cleared of
// repeats, appended to the index file and then deleted.
#include <cstddef>
#include <span>

#include "common/settings.h"
#include "common/wrec.h"
#include "platform/files.h"

namespace tq {

// held: the bucket files the scan wrote, open and settled; a letter's held file is read
// through the open file, any other letter's file by its name.
void sort_files(const RunSettings& s, std::span<OutputFile, letters> held);

}  // namespace tq
