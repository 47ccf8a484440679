// Fuzz target: the sort phase on the bytes of a bucket file: reading it back into the sort
// area, sorting and dropping repeats, and writing the letter's index lines. Every record
// must be one 25-character string; the index lines must come out sorted by word, one per
// distinct word, each of the fixed layout, and hold every distinct entry once.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "check.h"
#include "common/pagestr.h"
#include "common/wrec.h"
#include "index/bucketreader.h"
#include "index/condense.h"
#include "index/condense_plain.h"
#include "index/sortfiles_plain.h"
#include "index/wordgroups.h"
#include "platform/textreader.h"

namespace {

std::array<tq::wrec, tq::sort_records> area;
std::array<tq::wrec, tq::sort_records> plain_area;
tq::WordGroups groups;
tq::IndexLinesArea lines_area;

bool is_text(char c) { return c != '\0' && !tq::is_white(static_cast<unsigned char>(c)); }

// A field of text bytes then blanks (left-aligned) or blanks then text bytes.
void check_field(std::string_view field, bool left) {
  std::size_t split = left ? field.find(' ') : field.find_last_of(' ');
  if (split == std::string_view::npos) {
    split = left ? field.size() : 0;
  } else if (!left) {
    ++split;
  }
  for (std::size_t i = 0; i < field.size(); ++i) {
    FUZZ_CHECK((i < split) == left ? is_text(field[i]) : field[i] == ' ');
  }
}

void check_record(const tq::wrec& r) {
  FUZZ_CHECK(r.word[tq::word_len] == ' ');
  FUZZ_CHECK(r.pnum[tq::pnum_len] == '\0');
  check_field(std::string_view(r.word.data(), tq::word_len), true);
  check_field(std::string_view(r.pnum.data(), tq::pnum_len), false);
}

constexpr std::size_t record_chars = tq::word_len + 1 + tq::pnum_len;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tq::TextReader in(std::string_view(reinterpret_cast<const char*>(data), size), tq::TextReader::Mode::bucket);
  area.fill(tq::wrec{});
  const tq::BucketRead got = tq::read_bucket(in, area);
  FUZZ_CHECK(got.item <= static_cast<std::size_t>(tq::max_letter_entries));
  if (got.too_big) FUZZ_CHECK(got.item == static_cast<std::size_t>(tq::max_letter_entries));
  for (std::size_t i = 0; i < got.item; ++i) check_record(area[i]);

  const std::span<tq::wrec> records(area.data(), got.item);
  plain_area = area;
  const std::size_t n = tq::sort_by_word_groups(records, groups);
  // The sort by word groups leaves what the sort of the records leaves.
  FUZZ_CHECK(n == tq::sort_unique_plain(std::span<tq::wrec>(plain_area.data(), got.item)));
  FUZZ_CHECK(std::memcmp(area.data(), plain_area.data(), n * sizeof(tq::wrec)) == 0);
  FUZZ_CHECK(n <= got.item);
  FUZZ_CHECK((n == 0) == (got.item == 0));
  for (std::size_t i = 1; i < n; ++i) {
    FUZZ_CHECK(std::memcmp(&area[i - 1], &area[i], record_chars) < 0);  // the record as its bytes
  }

  const std::string lines = tq::index_lines(std::span<const tq::wrec>(area.data(), n));
  // The lines put down in place are the lines built by appends.
  const std::size_t put = tq::put_index_lines(std::span<const tq::wrec>(area.data(), n), lines_area);
  FUZZ_CHECK(std::string_view(lines_area.data(), put) == lines);
  std::size_t entries = 0;
  std::string_view previous;
  std::string_view rest = lines;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    FUZZ_CHECK(line.size() >= record_chars);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    const std::string_view word = line.substr(0, tq::word_len);
    FUZZ_CHECK(line[tq::word_len] == ' ');
    check_field(word, true);
    check_field(line.substr(tq::word_len + 1, tq::pnum_len), false);
    FUZZ_CHECK(previous.empty() || previous < word);  // sorted, one line per word
    previous = word;
    ++entries;
    // Further pages: ",N" in decimal without leading zeros, or the overflow mark.
    for (std::string_view more = line.substr(record_chars); !more.empty();) {
      FUZZ_CHECK(more[0] == ',');
      more.remove_prefix(1);
      const std::size_t len = more.find(',') == std::string_view::npos ? more.size() : more.find(',');
      const std::string_view page = more.substr(0, len);
      if (page != tq::page_overflow) {
        FUZZ_CHECK(!page.empty() && page.size() <= 5);
        FUZZ_CHECK(page.find_first_not_of("0123456789") == std::string_view::npos);
        FUZZ_CHECK(page == "0" || page[0] != '0');
      }
      more.remove_prefix(len);
      ++entries;
    }
  }
  FUZZ_CHECK(entries == n);
  return 0;
}
