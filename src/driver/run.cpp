#include "driver/run.h"

#include <cstdio>

#include "common/failure.h"
#include "common/names.h"
#include "common/pagestr.h"
#include "driver/args.h"
#include "driver/messages.h"
#include "driver/tone.h"
#include "index/buckets.h"
#include "index/sortfiles.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/textreader.h"
#include "words/omitlist.h"
#include "words/scanner.h"

namespace tq {

namespace {

// A source that is its own index or bucket file would be appended to while it is read,
// and then read back and deleted as a bucket file.
void refuse_own_output(const TextReader& readfile, const RunSettings& s) {
  const auto source = readfile.id();
  if (!source) return;
  bool same = file_id(index_name(s)) == source;
  for (int alpha = 0; alpha < letters && !same; ++alpha) same = file_id(bucket_name(s, alpha)) == source;
  if (same) throw Failure("CANNOT USE SOURCE FILE AS OUTPUT: " + s.readfname, status_cannot_open);
}

}  // namespace

int run(const std::vector<std::string>& args) {
  say(banner);
  Buckets buckets;
  cleararrays(buckets);
  if (args.empty()) {
    say(usage_text);
    return 0;
  }
  RunSettings s = interpret_args(args);
  ScanState state = start_scan(s);
  OmitList omit;
  setup_articles(omit);

  TextReader readfile;
  if (!readfile.open(s.readfname)) throw Failure("CANNOT OPEN FILE: " + s.readfname, status_cannot_open);
  refuse_own_output(readfile, s);
  char reading[32];
  const int n = std::snprintf(reading, sizeof reading, "\nReading...\nPage: %d", shown_page(s.pageno));
  say(std::string_view(reading, static_cast<std::size_t>(n)));

  scan(readfile, state, s, omit, buckets);
  flush_buckets(buckets, s);
  readfile.close();
  say("\n");

  sort_files(s);
  say("\nINDEX DONE! It is: " + index_name(s));
  console_flush();
  play_tone();
  return 0;
}

}  // namespace tq
