// Fuzz target: the scan of a source text into the letter buckets and their bucket files.
// Input: two bytes of first page, one byte of line counting (high bit on, low bits the
// lines per page), then the text. Every bucket file line must be a word of 3 to 20
// capital letters of the file's letter, blank-filled to 20, and a page string of a page
// the scan went through, fitting its 4 characters; a spill never repeats a pair. The
// scan a byte at a time must leave the same files and reach the same page.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "check.h"
#include "common/failure.h"
#include "common/names.h"
#include "common/pagestr.h"
#include "index/buckets.h"
#include "platform/textreader.h"
#include "words/omitlist.h"
#include "words/omitlist_plain.h"
#include "words/scanner.h"
#include "words/scanner_plain.h"

namespace {

std::string bucket_dir;  // private to this process; emptied after every input

const tq::OmitList& omit() {
  static const tq::OmitList list = [] {
    tq::OmitList l;
    tq::TextReader in("THE AND FOR WITH MIX SHOULD\r\n");
    tq::load_articles(l, in);
    return l;
  }();
  return list;
}

bool read_file(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return true;
}

// The page number a page string shows, or false when it is no "%4d" of -999..9999.
bool page_value(std::string_view field, int& value) {
  value = std::atoi(std::string(field).c_str());
  if (value < -999 || value > 9999) return false;
  char want[8];
  std::snprintf(want, sizeof want, "%4d", value);
  return field == want;
}

// True when page (16 bits) lies in first .. first + advances, counting round 65,536.
bool page_visited(int page, std::uint16_t first, std::uint16_t advances) {
  const auto offset = static_cast<std::uint16_t>(static_cast<std::uint16_t>(page) - first);
  return offset <= advances;
}

void check_line(std::string_view line, int alpha, std::uint16_t first, std::uint16_t advances) {
  FUZZ_CHECK(line.size() == tq::bucket_line_len + 2);
  FUZZ_CHECK(line.substr(tq::bucket_line_len) == "\r\n");
  const std::string_view word = line.substr(0, tq::word_len);
  const std::size_t letters = word.find(' ');
  const std::size_t len = letters == std::string_view::npos ? tq::word_len : letters;
  FUZZ_CHECK(len >= 3);
  FUZZ_CHECK(word[0] == 'A' + alpha);
  for (std::size_t i = 0; i < tq::word_len; ++i) {
    FUZZ_CHECK(i < len ? (word[i] >= 'A' && word[i] <= 'Z') : word[i] == ' ');
  }
  // A word of fewer than 20 letters was tested as it stands: no omitted word, no numeral.
  if (len < tq::word_len) {
    const std::string w(word.substr(0, len));
    FUZZ_CHECK(tq::isarticle(omit(), w.c_str()) == 0);
    FUZZ_CHECK(w.find_first_not_of("IVX") != std::string::npos);
  }
  const std::string_view page = line.substr(tq::word_len, tq::pnum_len);
  if (page != tq::page_overflow) {
    int value = 0;
    FUZZ_CHECK(page_value(page, value));
    FUZZ_CHECK(page_visited(value, first, advances));
  }
}

void scan_into(tq::RunSettings& s, std::string_view text, bool bytewise) {
  tq::Buckets buckets;
  tq::cleararrays(buckets);
  tq::ScanState state = tq::start_scan(s);
  tq::TextReader in(text);
  try {
    if (bytewise) {
      tq::scan_bytewise(in, state, s, omit(), buckets);
    } else {
      tq::scan(in, state, s, omit(), buckets);
    }
    tq::flush_buckets(buckets, s);
  } catch (const tq::Failure& f) {
    std::fprintf(stderr, "the scan failed: %s\n", f.message.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The page messages go to standard output; libFuzzer reports on standard error.
  const int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/talquill-fuzz-XXXXXX";
  if (!::mkdtemp(templ.data())) std::abort();
  bucket_dir = templ;
  std::atexit([] { ::rmdir(bucket_dir.c_str()); });
  omit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  tq::RunSettings s;
  s.holdfname = "FZ";
  s.destdrivedir = bucket_dir + "/";
  s.pageno = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  s.lines_flag = (data[2] & 0x80) != 0;
  s.linesperpage = static_cast<std::int16_t>(data[2] & 0x7f);
  const std::uint16_t first = s.pageno;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  tq::RunSettings plain = s;
  plain.holdfname = "FY";
  scan_into(s, text, false);
  scan_into(plain, text, true);
  FUZZ_CHECK(plain.pageno == s.pageno);
  const auto advances = static_cast<std::uint16_t>(s.pageno - first);

  std::string bytes;
  for (int alpha = 0; alpha < tq::letters; ++alpha) {
    const std::string name = tq::bucket_name(s, alpha);
    const std::string plain_name = tq::bucket_name(plain, alpha);
    std::string plain_bytes;
    const bool plain_there = read_file(plain_name, plain_bytes);
    ::unlink(plain_name.c_str());
    if (!read_file(name, bytes)) {
      FUZZ_CHECK(!plain_there);
      continue;
    }
    FUZZ_CHECK(plain_there && plain_bytes == bytes);
    const std::size_t line = tq::bucket_line_len + 2;
    FUZZ_CHECK(!bytes.empty() && bytes.size() % line == 0);
    // Every spill but the last is one full bucket, and a bucket never holds a pair twice.
    std::set<std::string_view> spill;
    for (std::size_t at = 0; at < bytes.size(); at += line) {
      const std::string_view l = std::string_view(bytes).substr(at, line);
      check_line(l, alpha, first, advances);
      FUZZ_CHECK(spill.insert(l).second);
      if (spill.size() == static_cast<std::size_t>(tq::bucket_slots)) spill.clear();
    }
    ::unlink(name.c_str());
  }
  return 0;
}
