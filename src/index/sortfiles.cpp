#include "index/sortfiles.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "common/failure.h"
#include "common/names.h"
#include "index/append.h"
#include "index/bucketreader.h"
#include "index/condense.h"
#include "index/wordgroups.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/textreader.h"

namespace tq {

namespace {

// The sort phase's fixed memory: the records of one letter, their groups and their
// lines, and the reader of the bucket files. Only the records start cleared: the rest is
// made before it is read.
struct SortArea {
  std::array<wrec, sort_records> records{};
  WordGroups groups;
  IndexLinesArea lines;
  TextReader reader;
};

// Opens one letter's bucket file for reading; false when there is none. The file the
// scan wrote is read through the descriptor it was written by: opened once, not through
// a link and only as an ordinary file, it needs no second open.
bool open_bucket(const RunSettings& s, int alpha, TextReader& f_inuse, OutputFile& held) {
  if (held.is_open()) {
    f_inuse.open(held);
    return true;
  }
  // Its unfinished last line, the start of one that a stopped run was writing, is left
  // out, as a spill into the file would cut it off first.
  switch (f_inuse.open(bucket_name(s, alpha), TextReader::Mode::bucket, bucket_line_len)) {
    case TextReader::Opened::ok: return true;
    case TextReader::Opened::missing: return false;
    case TextReader::Opened::refused: throw Failure("\nCANNOT OPEN FILE: " + bucket_leaf(s, alpha), status_cannot_open);
    case TextReader::Opened::too_many_files: throw too_many_open_files("\n");
  }
  return false;
}

// Turns one letter's bucket file, if there is one, into its lines of the index.
void sort_letter(const RunSettings& s, int alpha, SortArea& area, OutputFile& held, OutputFile& index) {
  const std::span<wrec> sortarray = area.records;
  const std::string readfname = bucket_name(s, alpha);
  const std::string ff_name = bucket_leaf(s, alpha);
  TextReader& f_inuse = area.reader;
  if (!open_bucket(s, alpha, f_inuse, held)) return;
  const char progress[] = {'\r', 'O', 'r', 'g', 'a', 'n', 'i', 'z', 'i', 'n', 'g', ' ', 't', 'h', 'e', ' ',
                           static_cast<char>('A' + alpha), '\'', 's'};
  say(std::string_view(progress, sizeof progress));

  // Every record read is built whole, and no other is looked at: the area needs no
  // clearing between letters.
  const BucketRead got = read_bucket(f_inuse, sortarray);
  if (got.too_big) throw Failure("\nCANNOT COMPLETE. " + ff_name + " TOO BIG", status_too_big);
  // A read error leaves the entries incomplete: stop and keep the file for a later run.
  if (f_inuse.failed()) throw Failure("\nCANNOT READ FILE: " + ff_name, status_cannot_open);
  f_inuse.close();
  if (held.is_open()) held.close_settled();

  const std::size_t itemwoz = sort_by_word_groups(sortarray.first(got.item), area.groups);
  condense(sortarray, itemwoz, s, index, area.lines);
  // Only now are the letter's lines safe in the index file. A bucket file left behind
  // would bring them into every later run's index again.
  if (!delete_file(readfname)) throw Failure("\nCANNOT DELETE FILE: " + ff_name, status_cannot_open);
}

}  // namespace

void sort_files(const RunSettings& s, std::span<OutputFile, letters> held) {
  // Made once for the phase, in one piece off the stack: when memory is short, the run
  // says so here, rather than failing later to grow its stack for a letter's reader.
  const std::unique_ptr<SortArea> area(new SortArea);
  OutputFile index;  // opened by the first letter that has a bucket file
  for (int alpha = 0; alpha < letters; ++alpha) {
    sort_letter(s, alpha, *area, held[static_cast<std::size_t>(alpha)], index);
  }
  close_or_fail(index, index_name(s), "\n");
}

}  // namespace tq
