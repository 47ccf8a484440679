#pragma once
// A whole book indexed on all cores. Each worker reads a range of an ordinary file of
// its own (book/textranges.h), or the calling thread reads a pipe into blocks for them;
// each worker scans its blocks with the scanner and its own letter buckets, whose spills
// go to its pool of pairs and from there to part indexes in the working directory; then
// the index is merged in shares of about one size (book/twoletters.h), each by one
// worker, from the stretches of the part indexes that hold it.
//
// The index depends only on the set of word and page pairs that the scan files: a
// word's line lists its page strings once each in byte order. However the pairs are
// spread over the parts, the merged parts give the index of them all.
#include <functional>
#include <string>
#include <vector>

#include "book/lettermerge.h"
#include "book/textblocks.h"
#include "common/settings.h"
#include "platform/sourcefile.h"
#include "platform/workdir.h"
#include "words/omitlist.h"

namespace tq {

struct BookJob {
  SourceFile* source = nullptr;
  std::string source_name;   // as given, for messages
  RunSettings settings;      // the first page and the line count
  const OmitList* omit = nullptr;
  unsigned jobs = 1;         // workers, from 1 to max_jobs
  const WorkDir* dir = nullptr;
  std::string target;        // what a failed write of a working file is reported about
  std::function<void(const TextPlace&, bool read_all)> progress;  // as read_blocks tells it
};

// The index, as the stretches that hold its lines one after another, leaving out the
// shares without lines.
std::vector<Stretch> index_book(const BookJob& job);

}  // namespace tq
