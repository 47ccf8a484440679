/*
 * Builds the benchmark's input texts in memory, and the omit file that goes with them. The
 * generators draw words from fixed lists through Random and hand them to Lines, which appends them
 * to the output string and decides where spaces and line breaks fall; sentence sits between the
 * two and adds punctuation. The bytes depend on the order of the draws as well as on the starting
 * state, so a draw added, dropped or moved changes the text after it. omit_file draws nothing and
 * writes the omitted words out in capitals.
 */
#include "textgen.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tq::bench {

namespace {

// Indexable words, six or fewer per initial letter (a hyphen joins a word, it does not
// split one), so the vocabulary text keeps every letter within one bucket.
constexpr std::string_view nouns[] = {
    "anchor",  "amber",   "arrow",    "autumn",   "apple",     "attic",     "basket",  "bridge",
    "blossom", "button",  "barrel",   "beacon",   "candle",    "copper",    "cellar",  "clover",
    "castle",  "cinder",  "dinner",   "donkey",   "drawer",    "desert",    "dapple",  "dune",
    "engine",  "ember",   "echo",     "easel",    "elbow",     "errand",    "feather", "forest",
    "fiddle",  "furnace", "fabric",   "ferry",    "garden",    "gravel",    "ginger",  "goblet",
    "gutter",  "glove",   "harbour",  "hammer",   "hollow",    "honey",     "hinge",   "hatch",
    "island",  "ink",     "iron",     "ivory",    "igloo",     "idol",      "jacket",  "jungle",
    "jasper",  "jelly",   "journey",  "jigsaw",   "kettle",    "kernel",    "kitten",  "knuckle",
    "kingdom", "kiosk",   "ladder",   "lantern",  "lemon",     "linen",     "locket",  "lumber",
    "marble",  "meadow",  "mirror",   "mitten",   "muffin",    "mosaic",    "needle",  "nectar",
    "napkin",  "nickel",  "notch",    "nutmeg",   "orchard",   "oyster",    "otter",   "oven",
    "onion",   "orbit",   "pebble",   "pepper",   "pillow",    "puddle",    "parcel",  "pocket",
    "quill",   "quartz",  "quiver",   "quarry",   "quilt",     "quince",    "ribbon",  "river",
    "rocket",  "rubble",  "raisin",   "rafter",   "saddle",    "silver",    "spindle", "sparrow",
    "sea-green", "shelter", "tangle", "thimble",  "timber",    "tunnel",    "turnip",  "teapot",
    "umbrella", "uncle",  "upland",   "urchin",   "usher",     "utensil",   "velvet",  "valley",
    "violin",  "vessel",  "vapour",   "vinegar",  "wagon",     "walnut",    "willow",  "window",
    "whistle", "well-known", "xylem", "xenon",    "xylophone", "yarrow",    "yellow",  "yonder",
    "yeoman",  "yogurt",  "yardarm",  "zebra",    "zinc",      "zephyr",    "zigzag",  "zither",
    "zealot",
};

// Words of more than two letters that the benchmark's omit file lists.
constexpr std::string_view omitted[] = {
    "the",  "and",   "for",   "with",  "that",  "this",  "from",   "was",   "were",  "are",
    "but",  "not",   "you",   "his",   "her",   "they",  "them",   "have",  "has",   "had",
    "which", "there", "their", "then", "than",  "into",  "been",   "some",  "what",  "when",
    "where", "who",  "will",  "would", "could", "should", "about", "over",  "also",  "only",
    "its",  "one",   "all",   "out",
};

// One or two letters each, so omit_file has no need to list them.
constexpr std::string_view short_words[] = {"a",  "an", "of", "to", "in", "is", "it", "on", "at", "by",
                                            "we", "he", "go", "do", "so", "up", "or", "as", "my", "no"};

constexpr std::string_view numerals[] = {"ii", "iii", "iv", "vi", "vii", "ix", "xi", "xii", "xiv", "xx"};

// Each is cut to a word the index drops: DO, CA, WE, I, THEY, YOU, HE, WO.
constexpr std::string_view contractions[] = {"don't", "can't",  "we'll", "I'm",
                                             "they're", "you've", "he'd", "won't"};

// The book's further words; their initials spread like the nouns'.
constexpr std::string_view book_words[] = {
    "walked",  "carried", "opened",  "found",   "turned",  "kept",    "brought", "looked",
    "waited",  "listened", "spoke",  "wrote",   "climbed", "painted", "mended",  "quiet",
    "narrow",  "bright",  "heavy",   "golden",  "ancient", "gentle",  "crooked", "hidden",
    "distant", "morning", "evening", "letter",  "stranger", "village", "mother", "father",
};

// The SplitMix64 generator: a counter stepped by an odd constant, its value scrambled by shifts
// and multiplications modulo 2^64. No state is a bad one, zero included, and the sequence repeats
// only after 2^64 draws.
class Random {
 public:
  Random() = default;
  // The multiplication binds before the exclusive or. The multiplier is odd, so different seeds
  // give different states; seed 0 gives the same sequence as the default constructor.
  explicit Random(std::uint64_t seed) : state_(first_state ^ seed * 0x2545f4914f6cdd1dULL) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // n must not be zero, as it is the divisor. The remainder favours small values slightly, which
  // is negligible for the list sizes and percentages used here.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&list)[N]) {
    return list[below(N)];
  }

 private:
  static constexpr std::uint64_t first_state = 0x7a11'9111'0000'0001ULL;
  std::uint64_t state_ = first_state;
};

// Words laid out in lines of at most 72 columns, each line ended by CR LF.
class Lines {
 public:
  // Keeps a reference, so the string must outlive this object. Starting at column 0 assumes that
  // the string is empty or ends with a finished line or page.
  explicit Lines(std::string& out) : out_(out) {}
  void word(std::string_view w, bool capital = false, std::string_view after = {}) {
    const std::size_t len = w.size() + after.size();
    // The 1 is the space before the word. At column 60 a word of 11 bytes still fits (60 + 1 + 11
    // = 72), while one of 12 starts the next line. A word longer than 72 gets a line of its own
    // and is not split.
    if (col_ > 0 && col_ + 1 + len > 72) end_line();
    if (col_ > 0) {
      out_ += ' ';
      ++col_;
    }
    out_ += w;
    // Must come before the punctuation is appended, since the word's first letter is found by
    // counting back from the end of the string. A word that starts with anything but a lower-case
    // letter is left as it is.
    if (capital && w[0] >= 'a' && w[0] <= 'z') out_[out_.size() - w.size()] = static_cast<char>(w[0] - 32);
    out_ += after;
    col_ += len;
  }
  void end_line() {
    out_ += "\r\n";
    col_ = 0;
  }
  // Ends the open line, if there is one, then adds a blank line.
  void end_paragraph() {
    if (col_ > 0) end_line();
    end_line();
  }

 private:
  std::string& out_;
  // Bytes on the current line, counted from what passes through word(); text appended directly to
  // the string is not seen here.
  std::size_t col_ = 0;
};

// The inner draw picks the range, so about half the numbers are below 100 and the rest run up to
// 9999.
std::string number(Random& r) { return std::to_string(r.below(r.chance(50) ? 100 : 10000)); }

// One sentence; `indexable` gives the next word to be indexed.
template <typename Indexable>
void sentence(Random& r, Lines& lines, int min_words, int max_words, Indexable indexable) {
  // Both bounds are included: 6 and 14 give 6 + below(9), which is 6 to 14 words. max_words must
  // not be less than min_words.
  const int count = min_words + static_cast<int>(r.below(static_cast<std::size_t>(max_words - min_words + 1)));
  for (int i = 0; i < count; ++i) {
    std::string w;
    // One draw shares out the kinds by running thresholds: 50% indexable, 20% omitted, 15% short,
    // 7% numbers, 4% numerals and 4% contractions.
    const std::size_t kind = r.below(100);
    if (kind < 50) {
      w = indexable();
    } else if (kind < 70) {
      w = r.pick(omitted);
    } else if (kind < 85) {
      w = r.pick(short_words);
    } else if (kind < 92) {
      w = number(r);
    } else if (kind < 96) {
      w = r.pick(numerals);
    } else {
      w = r.pick(contractions);
    }
    std::string_view after;
    if (i == count - 1) {
      // Of 20 equal outcomes, 16 give a full stop, 2 a question mark, and 1 each an exclamation
      // mark and a semicolon.
      const std::size_t end = r.below(20);
      after = end < 16 ? "." : end < 18 ? "?" : end < 19 ? "!" : ";";
    } else if (r.chance(8)) {
      after = ",";
    }
    lines.word(w, i == 0, after);
  }
}

}  // namespace

std::string vocab_text(std::size_t bytes) {
  std::array<int, 26> per_letter{};
  for (std::string_view w : nouns) {
    // Counts before comparing, so 17 words under a letter pass and the eighteenth aborts. The
    // index into the table relies on every noun starting with a lower-case letter.
    if (++per_letter[static_cast<std::size_t>(w[0] - 'a')] > 17) std::abort();
  }
  std::string out;
  // The size is tested before each sentence, so the text can overrun by one sentence of at most 14
  // words and the paragraph end; 256 bytes cover that without a reallocation.
  out.reserve(bytes + 256);
  Random r;
  Lines lines(out);
  while (out.size() < bytes) {
    for (int s = 0; s < 6 && out.size() < bytes; ++s) {
      sentence(r, lines, 6, 14, [&] { return std::string(r.pick(nouns)); });
    }
    lines.end_paragraph();
  }
  return out;
}

std::string pages_text(int pages) {
  std::string out;
  Random r;
  // Kept outside the page loop, so that the nouns go on from page to page instead of starting
  // again.
  int turn = 0;
  for (int p = 0; p < pages; ++p) {
    Lines lines(out);
    for (int i = 0; i < 60; ++i) {
      const std::size_t kind = r.below(100);
      if (kind < 40) {
        lines.word(r.pick(short_words));
      } else if (kind < 70) {
        lines.word(r.pick(omitted));
      } else if (kind < 85) {
        lines.word(number(r));
      } else {
        lines.word(r.pick(numerals));
      }
      // True at i = 19, 39 and 59, giving three nouns a page. A step of 37 through the 153 nouns
      // moves about six letters on, and as the two numbers share no factor, every noun comes up
      // once before any repeats. The first page gets anchor, gravel and mirror (places 0, 37 and
      // 74).
      if (i % 20 == 19) {
        // Initials take turns over the alphabet, so each letter gets 3/26 of the pages.
        lines.word(nouns[static_cast<std::size_t>(turn++) * 37 % std::size(nouns)]);
      }
    }
    lines.end_line();
    out += '\f';
  }
  return out;
}

std::string book_text(int pages, std::size_t page_bytes) {
  std::string out;
  Random r;
  int chapter = 0;
  // Gives 30% book words and 70% nouns, a quarter of the nouns with an s added. That makes up to
  // 338 distinct forms: 32 book words and 153 nouns, each with and without the s.
  const auto indexable = [&] {
    if (r.chance(30)) return std::string(r.pick(book_words));
    std::string w(r.pick(nouns));
    if (r.chance(25)) w += 's';
    return w;
  };
  for (int p = 1; p <= pages; ++p) {
    const std::size_t start = out.size();
    Lines lines(out);
    if (p % 5 == 1) {
      static constexpr std::string_view romans[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
      lines.word("Chapter");
      lines.word(romans[static_cast<std::size_t>(chapter++ % 10)]);
      lines.end_paragraph();
    }
    // The chapter heading counts towards the page. Whole paragraphs are added until at most 80
    // bytes are left, so a page can run past page_bytes by part of a paragraph. The subtraction is
    // unsigned, so page_bytes must be at least 80.
    while (out.size() - start < page_bytes - 80) {
      const int sentences = 3 + static_cast<int>(r.below(5));
      for (int s = 0; s < sentences; ++s) {
        if (r.chance(15)) {
          // The quotes and the comma are part of the word itself, so no space or line break can
          // fall between them: 'candle,' said the kettle.
          std::string quoted(1, '\'');
          quoted.append(indexable()).append(",'");
          lines.word(quoted, true);
          lines.word("said");
          lines.word("the");
          lines.word(indexable(), false, ".");
        } else {
          sentence(r, lines, 5, 18, indexable);
        }
      }
      lines.end_paragraph();
    }
    // The page number stands alone on the last line, before the form feed.
    lines.word(std::to_string(p));
    lines.end_line();
    out += '\f';
  }
  return out;
}

std::string mixed_text(std::uint64_t seed, std::size_t bytes) {
  // Pieces that reach every rule of the scan: long words and numerals past 20 letters,
  // contraction endings on them, hyphens and apostrophes in every place, carriage
  // returns alone and between letters, bytes above 127, NULs, and the rare Ctrl-Z.
  static constexpr std::string_view odd[] = {
      "xxxxxxxxxxxxxxxxxxxxxxxxi", "xxxxxxxxxxxxxxxxxxxxxaxxx", "abcdefghijklmnopqrstuvwxyz're",
      "abcdefghijklmnopqrsa",      "abcdefghijklmnopqrsb",      "well--known", "-dash-", "'quoted'",
      "o'clock", "rock'n'roll", "they'll", "she'd", "I'm", "ships'", "'tis",
      "tab\there", "cr\rjoined", "line\r", "\xe9t\xe9", "caf\xc3\xa9", "nul\0byte",
      "1990s", "abc123def", "MiXeD", "ZZZ", "aaa", "vvv", "mmm", "\f", "\f\f", "\n\n",
  };
  // The one generator here that takes a seed; the same seed and size give the same text again.
  Random r(seed);
  std::string out;
  Lines lines(out);
  while (out.size() < bytes) {
    const std::size_t kind = r.below(100);
    if (kind < 35) {
      lines.word(r.pick(nouns), r.chance(20));
    } else if (kind < 45) {
      lines.word(r.pick(book_words));
    } else if (kind < 60) {
      lines.word(r.pick(omitted), r.chance(10));
    } else if (kind < 70) {
      lines.word(r.pick(short_words));
    } else if (kind < 75) {
      lines.word(number(r));
    } else if (kind < 79) {
      lines.word(r.pick(numerals));
    } else if (kind < 84) {
      lines.word(r.pick(contractions));
    } else if (kind < 99) {
      lines.word(r.pick(odd));
    } else if (r.chance(2)) {
      // About one piece in 5,000: 1% of the draws get past the odd pieces, and 2% of those come
      // here. The rest end a paragraph.
      out += '\x1a';  // ends the text: what follows is never read
    } else {
      lines.end_paragraph();
    }
  }
  return out;
}

std::string omit_file() {
  // The real book's most frequent words besides: without them its letter S has more
  // entries than one run can sort. No generated text uses them.
  static constexpr std::string_view book_omitted[] = {"said", "shall", "saying", "she",  "shalt", "saw",
                                                      "unto", "thee",  "thou",   "thy",  "him",   "upon"};
  std::string out;
  for (std::string_view w : book_omitted) {
    // Subtracting 32 turns a to z into capitals and would spoil any other character, so both lists
    // must hold lower-case letters only.
    for (char c : w) out += static_cast<char>(c - 32);
    out += "\r\n";
  }
  for (std::string_view w : omitted) {
    for (char c : w) out += static_cast<char>(c - 32);
    out += "\r\n";
  }
  return out;
}

}  // namespace tq::bench
