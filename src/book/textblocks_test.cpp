// The text cut into blocks and each scanned apart, from its own page and line, against
// the whole text scanned at once: the same pairs, the same last page. And the short form
// of a long unfinished word against the word itself.
#include "book/textblocks.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "book/sizes.h"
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

}  // namespace
}  // namespace tq
