#include "driver/run.h"

#include <cstdio>
#include <optional>
#include <string>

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

// The run's own output file that is the file id, or "" when none is.
std::string own_file(const RunSettings& s, const std::optional<FileId>& id) {
  if (!id) return "";
  if (file_id(index_name(s)) == id) return index_name(s);
  for (int alpha = 0; alpha < letters; ++alpha) {
    if (file_id(bucket_name(s, alpha)) == id) return bucket_name(s, alpha);
  }
  return "";
}

// A source that is its own index or bucket file would be appended to while it is read,
// and then read back and deleted as a bucket file.
void refuse_own_output(const TextReader& readfile, const RunSettings& s) {
  if (!own_file(s, readfile.file_id()).empty()) {
    throw Failure("CANNOT USE SOURCE FILE AS OUTPUT: " + s.readfname, status_cannot_open);
  }
}

// Console text in the index file or a bucket file would mix with its lines, and come
// back as entries. True when standard output or error is one of them: the message then
// goes to the other stream, or nowhere when that one is such a file too.
bool refuse_console_output(const RunSettings& s) {
  for (const Stream stream : {Stream::output, Stream::error}) {
    const std::string name = own_file(s, stream_file_id(stream));
    if (name.empty()) continue;
    const Stream other = stream == Stream::output ? Stream::error : Stream::output;
    if (own_file(s, stream_file_id(other)).empty()) say_to(other, "CANNOT USE OUTPUT FILE AS CONSOLE: " + name);
    return true;
  }
  return false;
}

// Two runs writing the same files at once would read and delete each other's bucket
// files: a run waits for another that is writing in its destination.
void take_lock(DirectoryLock& lock, const RunSettings& s) {
  const DirectoryLock::Try got = lock.try_take(index_name(s));
  // Going ahead without the lock for want of a descriptor would let a second run in.
  if (got == DirectoryLock::Try::too_many_files) throw too_many_open_files("");
  if (got != DirectoryLock::Try::held_elsewhere) return;
  say("\nWaiting for another run to finish...");
  console_flush();
  lock.wait();
}

// The usage and the version are the whole of their command's work: text that did not
// reach standard output, or a standard output the program was started without, is a
// failure, as GNU tools have it. (A console message of an index run is not: there the
// index is the work.)
int print_job(std::string_view text) {
  say(text);
  if (!stream_open(Stream::output) || !console_written()) {
    throw Failure("CANNOT WRITE STANDARD OUTPUT", status_cannot_open);
  }
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args) {
  switch (request_of(args)) {
    case Request::usage:
      say(banner);
      return print_job(usage_text);
    case Request::version: return print_job(version_text("talquill"));
    case Request::index: break;
  }
  RunSettings s = interpret_args(args);
  if (refuse_console_output(s)) return status_cannot_open;
  say(banner);
  Buckets buckets;
  cleararrays(buckets);
  ScanState state = start_scan(s);
  OmitList omit;
  setup_articles(omit);

  TextReader readfile;
  if (!readfile.open(s.readfname)) throw Failure("CANNOT OPEN FILE: " + s.readfname, status_cannot_open);
  readfile.keep_carriage_returns();  // the scan passes over them
  DirectoryLock lock;  // held to the end of the run
  take_lock(lock, s);
  refuse_own_output(readfile, s);
  char reading[32];
  const int n = std::snprintf(reading, sizeof reading, "\nReading...\nPage: %d", shown_page(s.pageno));
  say(std::string_view(reading, static_cast<std::size_t>(n)));

  scan(readfile, state, s, omit, buckets);
  // Part of a text would give the index of that part: what was spilled stays for a rerun.
  if (readfile.failed()) throw Failure("CANNOT READ FILE: " + s.readfname, status_cannot_open);
  flush_buckets(buckets, s);
  readfile.close();
  say("\n");

  sort_files(s, buckets.files);
  say("\nINDEX DONE! It is: " + index_name(s));
  console_flush();
  play_tone();
  return 0;
}

}  // namespace tq
