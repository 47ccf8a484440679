/*
 * Runs the byte loop over each chunk, ScanState carrying a split word across, and ends the last
 * word with a NUL.
 */
#include "words/scanner_plain.h"

namespace tq {

void scan_bytewise(TextReader& readfile, ScanState& st, RunSettings& s, const OmitList& omit,
                   Buckets& buckets) {
  for (std::string_view chunk = readfile.chunk(); !chunk.empty(); chunk = readfile.chunk()) {
    scan_bytes(chunk.data(), chunk.data() + chunk.size(), false, st, s, omit, buckets);
  }
  end_word(st, s, omit, buckets, '\0');
}

}  // namespace tq
