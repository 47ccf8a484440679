// The scan against two plain forms of itself: the same source with its carriage returns
// dropped by the reader, and the same source taken a byte at a time, also when the
// source comes in reads of any size. Each must give the same pairs, spills and pages.
#include "words/scanner.h"
#include "words/scanner_plain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/tempdir.h"

namespace tq {
namespace {

using testing::TempDir;

struct Scanned {
  std::vector<std::string> buckets;  // every bucket file's bytes, A to Z
  std::uint16_t pageno = 0;
  bool operator==(const Scanned&) const = default;
};

enum class Steps { blocks, bytes };

// Writes the text into a named pipe read_size bytes at a time, each piece only once the
// one before has been read, so that every read of the pipe gets one piece.
std::thread write_in_pieces(const std::string& fifo, const std::string& text, std::size_t read_size) {
  return std::thread([fifo, &text, read_size] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t at = 0; at < text.size(); at += read_size) {
      const std::size_t n = std::min(read_size, text.size() - at);
      ASSERT_EQ(::write(fd, text.data() + at, n), static_cast<ssize_t>(n));
      for (int left = 1; ::ioctl(fd, FIONREAD, &left) == 0 && left > 0;) std::this_thread::yield();
    }
    ::close(fd);
  });
}

// read_size 0: the text read in one piece from memory; else through a pipe, read_size
// bytes a read (at most PIPE_BUF, which a pipe takes in one piece).
Scanned scanned(const std::string& text, bool keep_cr, bool lines_flag, Steps steps = Steps::blocks,
                std::size_t read_size = 0) {
  TempDir box;
  TextReader omit_in("THE AND SHIPS LIGHTHOUSE");
  OmitList omit;
  load_articles(omit, omit_in);
  RunSettings s;
  s.destdrivedir = box.root() + "/";
  s.holdfname = "BOOK";
  s.lines_flag = lines_flag;
  s.linesperpage = 2;
  Buckets buckets;
  cleararrays(buckets);
  ScanState st = start_scan(s);
  std::optional<TextReader> in;
  std::thread writer;
  if (read_size > 0) {
    EXPECT_LE(read_size, std::size_t{PIPE_BUF});
    const std::string fifo = box.path("TEXT");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writer = write_in_pieces(fifo, text, read_size);
    EXPECT_TRUE(in.emplace().open(fifo));
  } else {
    in.emplace(text);
  }
  if (keep_cr) in->keep_carriage_returns();
  if (steps == Steps::blocks) {
    scan(*in, st, s, omit, buckets);
  } else {
    scan_bytewise(*in, st, s, omit, buckets);
  }
  if (writer.joinable()) writer.join();
  flush_buckets(buckets, s);
  Scanned got;
  got.pageno = s.pageno;
  for (int alpha = 0; alpha < letters; ++alpha) {
    const std::string name = std::string("BOOK.") + static_cast<char>('A' + alpha) + "vz";
    got.buckets.push_back(box.exists(name) ? box.read(name) : "");
  }
  return got;
}

TEST(Scan, CarriageReturnsLeftInPlaceArePassedOverAsTheReaderDropsThem) {
  const std::vector<std::string> texts = {
      "keeper\r\nledger\r\n", "kee\rper led\r\rger", "don'\rt shouldn\r't", "\r'tis well-\r\nknown",
      "xi\rv ix\r\nvixen", "abcdefghijklmnopqrst\ruvwxyz abcdefghijklmnopqrstuv\rx", "page\r\fnext\f\r\fthird",
      "one\r\ntwo\r\nthree\r\nfour\r\n\rfive", "\r", "ships\rthe\r and",
  };
  std::vector<std::string> cases = texts;
  // Texts of many words and pages, carriage returns anywhere, so that buckets spill.
  std::uint64_t seed = 12;
  const std::string pieces[] = {"keeper", "ledger", "xiv", "i", "don't", "well-", "\r", "\r\n", "\n", "\f",
                                " ",      "'",      "-",   "lighthouse", "k", "\x1a"};
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (int k = 0; k < 300; ++k) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      text += pieces[(seed >> 33) % std::size(pieces)];
      if ((seed >> 20) % 4 == 0) text += static_cast<char>('a' + (seed >> 40) % 26);
    }
    cases.push_back(text);
  }
  for (const std::string& text : cases) {
    for (const bool lines_flag : {false, true}) {
      ASSERT_EQ(scanned(text, true, lines_flag), scanned(text, false, lines_flag)) << text;
    }
  }
}

// Texts of every class of byte in runs that fall on both sides of a block's edges:
// words of 1 to 70 letters, numerals of either case, omitted words, contractions,
// hyphens and carriage returns inside words and around them, page and line ends, bytes
// above 127, NULs; some long enough to take more than one chunk of the reader.
TEST(Scan, BlockStepsGiveWhatAByteAtATimeGives) {
  const std::string pieces[] = {"keeper", "ledger", "Xiv", "vii", "ix", "i", "don't", "well-known", "-", "'",
                                "\r",     "\r\n",   "\n",  "\f",  " ",  "  ",  ", ",    ".",          "the",
                                "SHIPS",  "and",    "\x80", "\xe9", std::string(1, '\0'), "42", "ships'",
                                "abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmnopqrstu",
                                std::string(70, 'w'), "xxvviiixxvviiixxvviiix", "sea-\r\ngreen", "'bound",
                                "cared'", "lighthouse", "Lighthousekeeper", "they're", "we'll", "I'm", "he'd",
                                "you've", "o'er", "rock'n'roll", "Pharaoh's", "xi'v", "abcdefghijklm'nop",
                                "abcdefghijklm'nopq", "shouldn't", "y'all'd"};
  std::uint64_t seed = 64;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 33;
  };
  for (int i = 0; i < 60; ++i) {
    std::string text;
    const std::size_t length = i < 4 ? 150'000 : next() % 2'000;
    while (text.size() < length) text += pieces[next() % std::size(pieces)];
    for (const bool lines_flag : {false, true}) {
      for (const bool keep_cr : {false, true}) {
        ASSERT_EQ(scanned(text, keep_cr, lines_flag), scanned(text, keep_cr, lines_flag, Steps::bytes))
            << i << (lines_flag ? " counting lines" : "") << (keep_cr ? " with CRs" : "");
      }
    }
  }
}

// A read may end anywhere: in a word, after an apostrophe that starts one ("ships '"
// then "twere harbour"), between a carriage return and its line feed, at a page end.
// Whatever the size of the reads, from one byte up, the scan gives what the scan a byte
// at a time gives on the text read in one piece.
TEST(Scan, ReadsCutAtEverySizeGiveWhatOneReadGives) {
  const std::string texts[] = {
      "ships 'twere harbour, said the keeper's mate; 'tis o'er. The lighthouse-keeper's\r\n"
      "ledger: 'ware rocks' 'ere dawn, don't sail'\r\n\f'neath the quay-wall they'd moor "
      "'em, xiv' ships ' 'twixt Pharaoh's y'all'd 'n' ' sea-\r\ngreen end'",
      "abcdefghijklmnopqrstuvwxyz'll keeper abcdefghijklmnopq'rst\r\r\nxxvviiixxvviiixxvviiix "
      "anchor-chain-locker-room-door's 'abcdefghijklmnop\fLIGHTHOUSE'S\x80keeper's\r\n"
      "the 'quarter-deck' and the shouldn't-have-beens' ledger ledger' 'ledger",
  };
  for (const std::string& text : texts) {
    const Scanned whole = scanned(text, true, false, Steps::bytes);
    for (std::size_t size = 1; size <= text.size(); ++size) {
      ASSERT_EQ(scanned(text, true, false, Steps::blocks, size), whole) << "reads of " << size << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tq
