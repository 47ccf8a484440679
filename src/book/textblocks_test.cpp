// The text cut into blocks and each scanned apart, from its own page and line, against
// the whole text scanned at once: the same pairs, the same last page. The same for a
// text cut into ranges, each read apart as its worker reads it. And the short form of a
// long unfinished word against the word itself.
#include "book/textblocks.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "book/sizes.h"
#include "words/textranges.h"
#include "index/buckets.h"
#include "platform/textreader.h"
#include "testing/tempdir.h"
#include "words/omitlist.h"
#include "words/scanner.h"

namespace tq {
namespace {

// Every pair the scan files, as its 24 bytes.
struct Collected final : PairSink {
  std::set<std::string> pairs;
  void take(int, std::span<const HeldPair> held) override {
    for (const HeldPair& p : held) pairs.insert(std::string(reinterpret_cast<const char*>(&p), sizeof p));
  }
};

struct Scanner {
  OmitList omit;
  Buckets buckets;
  Collected got;
  RunSettings s;

  explicit Scanner(const RunSettings& settings) : s(settings) {
    TextReader omit_in("THE AND SHIPS LIGHTHOUSE");
    load_articles(omit, omit_in);
    cleararrays(buckets);
    buckets.sink = &got;
    s.page_messages = false;
  }
  // A piece scanned as a block is, from the page and line given.
  void piece(std::string_view text, std::uint16_t pageno, std::int16_t lineno) {
    std::string bytes(text);
    bytes.append(chunk_slack, '\0');
    s.pageno = pageno;
    ScanState st = start_scan(s, lineno);
    scan_piece(std::string_view(bytes.data(), text.size()), st, s, omit, buckets);
  }
  std::set<std::string> pairs() {
    flush_buckets(buckets, s);
    return got.pairs;
  }
};

std::set<std::string> pairs_of(std::string_view text) {
  Scanner scanner{RunSettings{}};
  scanner.piece(text, 1, 1);
  return scanner.pairs();
}

TEST(TextBlocks, TheShortFormOfALongWordIsScannedAsTheWordIs) {
  const std::string romans(40, 'x');
  const std::vector<std::string> words = {
      "",
      "'",
      "---\r\r-",
      "abc-\rdef",
      std::string(22, 'k'),
      std::string(23, 'k'),
      std::string(24, 'k'),
      "ixivxxiviixxiviixxiviixivxx",              // a numeral: dropped
      "ixivxxiviixxiviixxivaixivxx",              // one other letter among those dropped
      "aixivxxiviixxiviixxiviixivxx",             // one at the start
      "ixivxxiviixxiviixxiviixivxa",              // one at the end
      romans + "a" + romans,
      std::string(1, '\'') + std::string(30, 'w') + "nt",  // the apostrophe first: the trim cuts NT
      std::string(30, 'w') + "n't",
      std::string(30, 'w') + "ll'",
      std::string(25, 'w') + "'re",
      "Counter-revolution\rary-ists-'s",
      std::string(300'000, 'q') + "'d",
      std::string(100'000, 'i') + "V" + std::string(100'000, 'x'),
      std::string(100'000, 'i') + "b" + std::string(100'000, 'x'),
  };
  std::vector<std::string> cases = words;
  std::mt19937 rng(2112);
  const std::string alphabet = "ivxIVXabnterld-'\r";
  for (int i = 0; i < 400; ++i) {
    std::string w;
    for (std::size_t n = rng() % 90; n > 0; --n) w += alphabet[rng() % alphabet.size()];
    cases.push_back(w);
  }
  for (const std::string& word : cases) {
    const std::string form = short_word_form(word);
    EXPECT_LE(form.size(), 24u);
    for (const std::string_view after : {" next", "\f", ""}) {
      std::string shortened = "tide ";
      std::string whole = shortened;
      shortened.append(form).append(after);
      whole.append(word).append(after);
      ASSERT_EQ(pairs_of(shortened), pairs_of(whole)) << word.substr(0, 60);
    }
  }
}

// Texts around the edges of blocks: words of every kind, apostrophes and hyphens and
// carriage returns, page ends, a Ctrl-Z, and long words that go over one or more edges.
std::string random_text(std::mt19937& rng, std::size_t length) {
  const std::vector<std::string> pieces = {
      "keeper", "Ledger", "xiv", "ix", "don't", "well-known", "-", "'", "\r", "\r\n", "\n", "\f", " ", ", ",
      "the", "they're", "o'er", "rock'n'roll", "ships'", "'tis", "abcdefghijklmnopqrstuvw", "sea-\r\ngreen",
      "1887", "\xe9", std::string(1, '\0')};
  std::string text;
  while (text.size() < length) {
    const auto pick = rng() % 1000;
    if (pick == 0) {
      // A word of letters, hyphens and apostrophes longer than a block.
      const std::size_t n = block_bytes + rng() % (3 * block_bytes);
      for (std::size_t i = 0; i < n; ++i) text += "abcivx-'\r"[rng() % 9];
    } else if (pick == 1) {
      text += std::string(carry_limit + rng() % 50, "ix"[rng() % 2]);
    } else {
      text += pieces[rng() % pieces.size()];
    }
  }
  // The block edges come where a block is full: put a joining byte at and around each.
  for (std::size_t edge = block_bytes; edge + 2 < text.size(); edge += block_bytes) {
    text[edge - 1 + rng() % 3] = "'-\ra"[rng() % 4];
  }
  if (rng() % 3 == 0) text[rng() % text.size()] = '\x1a';
  return text;
}

TEST(TextBlocks, BlocksScannedApartGiveWhatTheWholeTextGives) {
  testing::TempDir box;
  std::mt19937 rng(31337);
  struct Paging {
    bool lines_flag;
    std::int16_t linesperpage;
    std::uint16_t first;
  };
  const Paging pagings[] = {{false, 0, 1}, {true, 3, 65534}, {true, 1, 9998}, {true, 0, 5}, {true, -1, 1}};
  for (int i = 0; i < 24; ++i) {
    const std::size_t length = i < 12 ? rng() % (3 * block_bytes) : 4 * block_bytes + rng() % (4 * block_bytes);
    const std::string text = random_text(rng, length);
    const Paging paging = pagings[static_cast<std::size_t>(i) % std::size(pagings)];
    RunSettings s;
    s.pageno = paging.first;
    s.lines_flag = paging.lines_flag;
    s.linesperpage = paging.linesperpage;

    // The whole text, as talquill reads it.
    Scanner whole(s);
    TextReader in(text);
    ScanState st = start_scan(whole.s);
    scan(in, st, whole.s, whole.omit, whole.buckets);

    box.write("book.txt", text);
    SourceFile source;
    ASSERT_TRUE(source.open(box.path("book.txt")));
    BlockQueue queue(text.size() / block_bytes + 3);  // room for every block: nothing waits
    TextPlace end;
    end.pageno = s.pageno;
    read_blocks(whole_source(source, "book.txt"), end, s, queue, [&](const TextPlace& at, bool) { end = at; });
    Scanner apart(s);
    while (const auto block = queue.pop()) apart.piece(std::string_view(block->bytes, block->size), block->pageno, block->lineno);

    ASSERT_EQ(apart.pairs(), whole.pairs()) << "text " << i;
    EXPECT_EQ(end.pageno, whole.s.pageno) << "text " << i;
    EXPECT_EQ(end.lineno, st.lineno) << "text " << i;
  }
}

// What reading a text into blocks, each scanned apart, gives: its pairs, where it ends,
// and the words cut by bytes that are not UTF-8.
struct TextRead {
  std::set<std::string> pairs;
  TextPlace end;
};

void scan_blocks_of(BlockQueue& queue, Scanner& scanner) {
  while (const auto block = queue.pop()) {
    scanner.piece(std::string_view(block->bytes, block->size), block->pageno, block->lineno);
  }
}

TextRead read_whole(SourceFile& source, const RunSettings& s, std::size_t room) {
  BlockQueue queue(room);
  TextRead r;
  r.end.pageno = s.pageno;
  read_blocks(whole_source(source, "book.txt"), r.end, s, queue, [&](const TextPlace& at, bool) { r.end = at; });
  Scanner scanner(s);
  scan_blocks_of(queue, scanner);
  r.pairs = scanner.pairs();
  return r;
}

// The text in `ranges` ranges, each counted reading `piece` bytes at a time, then read
// from the place the counts before it give, as its worker reads it.
TextRead read_in_ranges(const SourceFile& source, const RunSettings& s, std::size_t room, std::size_t ranges,
                    std::size_t piece) {
  const std::uint64_t length = *source.size();
  std::vector<char> buffer(piece);
  std::vector<RangeCount> counts;
  for (std::size_t i = 0; i < ranges; ++i) {
    const std::uint64_t begin = i == 0 ? 0 : range_start(source, "book.txt", nominal_start(length, ranges, i));
    const auto next = i + 1 < ranges ? std::optional(nominal_start(length, ranges, i + 1)) : std::nullopt;
    counts.push_back(count_range(source, "book.txt", s, begin, next, buffer));
  }
  TextRead r;
  r.end.pageno = s.pageno;
  Scanner scanner(s);
  for (const RangeCount& c : counts) {
    TextPlace place = r.end;
    carry_over(r.end, c, s);
    BlockQueue queue(room);
    RangeReading reading{c.begin, c.end};
    std::mutex claims;
    read_blocks(shared_range_bytes(source, "book.txt", reading, claims), place, s, queue, [&](const TextPlace& at, bool all) {
      if (all) r.end.latin.cut_words = at.latin.cut_words;
    });
    scan_blocks_of(queue, scanner);
    if (c.stops) break;
  }
  r.pairs = scanner.pairs();
  return r;
}

TEST(TextRanges, RangesReadApartGiveWhatTheWholeTextGives) {
  testing::TempDir box;
  std::mt19937 rng(4711);
  const std::vector<std::string> latin = {"\xc3\xa9t\xc3\xa9", "Dvo\xc5\x99\xc3\xa1k", "\xc3\x86sop", "caf\xe9"};
  for (int i = 0; i < 16; ++i) {
    std::string text = random_text(rng, 2 * block_bytes + rng() % (6 * block_bytes));
    // Latin letters in UTF-8 and bytes of another encoding here and there.
    for (std::size_t at = rng() % 5000; at < text.size(); at += rng() % 20000) text.insert(at, latin[rng() % latin.size()]);
    if (i % 4 == 1) text += "\n";  // with a line a page, the text ends with a page just begun
    RunSettings s;
    s.pageno = static_cast<std::uint16_t>(i % 2 == 0 ? 1 : 65500);
    s.lines_flag = i % 3 == 1;
    s.linesperpage = static_cast<std::int16_t>(i % 2 == 1 ? 1 : 4);
    box.write("book.txt", text);
    SourceFile source;
    ASSERT_TRUE(source.open(box.path("book.txt")));
    const std::size_t room = text.size() / block_bytes + 3;  // every block: nothing waits
    const TextRead whole = read_whole(source, s, room);
    for (const std::size_t ranges : {std::size_t{2}, std::size_t{5}, std::size_t{16}}) {
      const TextRead apart = read_in_ranges(source, s, room, ranges, i % 2 == 0 ? 1000 : block_bytes);
      const std::string what = "text " + std::to_string(i) + ", ranges " + std::to_string(ranges);
      ASSERT_EQ(apart.pairs, whole.pairs) << what;
      EXPECT_EQ(apart.end.pageno, whole.end.pageno) << what;
      EXPECT_EQ(apart.end.lineno, whole.end.lineno) << what;
      EXPECT_EQ(apart.end.pages, whole.end.pages) << what;
      EXPECT_EQ(apart.end.page_just_begun, whole.end.page_just_begun) << what;
      EXPECT_EQ(apart.end.lines >= lines_noted, whole.end.lines >= lines_noted) << what;
      EXPECT_EQ(apart.end.latin.cut_words, whole.end.latin.cut_words) << what;
    }
  }
}

}  // namespace
}  // namespace tq
