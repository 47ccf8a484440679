#include "index/sortfiles.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/failure.h"
#include "common/names.h"
#include "common/ordered.h"
#include "index/append.h"
#include "index/bucketreader.h"
#include "index/condense.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/textreader.h"

namespace tq {

namespace {

constexpr std::size_t record_chars = word_len + 1 + pnum_len;  // word, blank, page string
static_assert(offsetof(wrec, pnum) == word_len + 1);

// A record's bytes from its first on: the word field and the page string, side by side.
const char* bytes_of(const wrec& r) { return reinterpret_cast<const char*>(&r); }

// Byte order of the 25-character records, eight bytes a step: the same answer as
// memcmp, without a library call for each of the sort's many compares.
bool record_less(const wrec& a, const wrec& b) {
  static_assert(record_chars == 3 * 8 + 1);
  const char* x = bytes_of(a);
  const char* y = bytes_of(b);
  for (std::size_t at = 0; at < 3 * 8; at += 8) {
    const std::uint64_t u = ordered8(x + at);
    const std::uint64_t v = ordered8(y + at);
    if (u != v) return u < v;
  }
  return static_cast<unsigned char>(x[24]) < static_cast<unsigned char>(y[24]);
}

bool record_equal(const wrec& a, const wrec& b) {
  return std::memcmp(bytes_of(a), bytes_of(b), record_chars) == 0;
}

SortKey key_of(const wrec& r, std::size_t place) {
  const char* x = bytes_of(r);
  return {{ordered8(x), ordered8(x + 8), ordered8(x + 16),
           std::uint64_t{static_cast<unsigned char>(x[24])} << 16 | place}};
}

bool key_less(const SortKey& a, const SortKey& b) {
  if (a.n[0] != b.n[0]) return a.n[0] < b.n[0];
  if (a.n[1] != b.n[1]) return a.n[1] < b.n[1];
  if (a.n[2] != b.n[2]) return a.n[2] < b.n[2];
  return a.n[3] < b.n[3];
}

// The same record's bytes: all but the place.
bool key_same_record(const SortKey& a, const SortKey& b) {
  return a.n[0] == b.n[0] && a.n[1] == b.n[1] && a.n[2] == b.n[2] && a.n[3] >> 16 == b.n[3] >> 16;
}

// The eight bytes ordered8 read: the byte swap undoes itself.
void store8(char* p, std::uint64_t ordered) {
  const std::uint64_t v = ordered_native(ordered);
  std::memcpy(p, &v, 8);
}

// The record a key was made from, rebuilt from the key alone.
void record_of(const SortKey& k, wrec& r) {
  char* x = reinterpret_cast<char*>(&r);
  store8(x, k.n[0]);
  store8(x + 8, k.n[1]);
  store8(x + 16, k.n[2]);
  x[24] = static_cast<char>(k.n[3] >> 16 & 0xFF);
  x[25] = '\0';
}

// The sort phase's fixed memory: the records of one letter, their keys and their lines.
// Only the records start cleared: a key or a line is made before it is read.
struct SortArea {
  std::array<wrec, sort_records> records{};
  SortKeys keys;
  IndexLinesArea lines;
};

// Turns one letter's bucket file, if there is one, into its lines of the index.
void sort_letter(const RunSettings& s, int alpha, SortArea& area, OutputFile& held, OutputFile& index) {
  const std::span<wrec> sortarray = area.records;
  const std::string readfname = bucket_name(s, alpha);
  const std::string ff_name = bucket_leaf(s, alpha);
  TextReader f_inuse;
  // The file the scan wrote is read through the descriptor it was written by: opened
  // once, not through a link and only as an ordinary file, it needs no second open.
  if (held.is_open()) {
    f_inuse.open(held);
  } else {
    switch (f_inuse.open(readfname, TextReader::Mode::bucket)) {
      case TextReader::Opened::ok:
        break;
      case TextReader::Opened::missing:
        return;
      case TextReader::Opened::refused:
        throw Failure("\nCANNOT OPEN FILE: " + ff_name, status_cannot_open);
    }
  }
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

  const std::size_t itemwoz = sort_unique(sortarray.first(got.item), area.keys);
  condense(sortarray, itemwoz, s, index, area.lines);
  // Only now are the letter's lines safe in the index file. A bucket file left behind
  // would bring them into every later run's index again.
  if (!delete_file(readfname)) throw Failure("\nCANNOT DELETE FILE: " + ff_name, status_cannot_open);
}

}  // namespace

// Fast because the sort moves keys of numbers and compares them inline, with no byte
// swap and no call for each compare, and the records are put in order once at the end,
// rebuilt from the keys with the repeats left out.
std::size_t sort_unique(std::span<wrec> records, std::span<SortKey> keys) {
  const std::span<SortKey> used = keys.first(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) used[i] = key_of(records[i], i);
  std::sort(used.begin(), used.end(), [](const SortKey& a, const SortKey& b) { return key_less(a, b); });
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (i > 0 && key_same_record(used[i - 1], used[i])) continue;
    record_of(used[i], records[distinct++]);
  }
  return distinct;
}

std::size_t sort_unique_plain(std::span<wrec> records) {
  std::sort(records.begin(), records.end(), [](const wrec& a, const wrec& b) { return record_less(a, b); });
  return static_cast<std::size_t>(std::unique(records.begin(), records.end(), record_equal) -
                                  records.begin());
}

void sort_files(const RunSettings& s, std::span<OutputFile, letters> held) {
  // Made once for the phase, off the stack, which has the letter's reader to hold; when
  // memory is short, the run says so here rather than failing to grow its stack.
  const std::unique_ptr<SortArea> area(new SortArea);
  OutputFile index;  // opened by the first letter that has a bucket file
  for (int alpha = 0; alpha < letters; ++alpha) {
    sort_letter(s, alpha, *area, held[static_cast<std::size_t>(alpha)], index);
  }
  close_or_fail(index, index_name(s), "\n");
}

}  // namespace tq
