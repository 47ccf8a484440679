#include "words/omitlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "common/ordered.h"

namespace tq {

namespace {

bool before(const std::array<char, article_chars + 1>& a,
            const std::array<char, article_chars + 1>& b) {
  return std::strcmp(a.data(), b.data()) < 0;
}

// The key of 16 bytes that are the text and then zeros: two loads.
OmitKey key_of_padded(const char* padded) { return {ordered8(padded), ordered8(padded + 8)}; }

// The key of a text of at most 16 bytes before its NUL.
OmitKey key_of(const char* text, std::size_t len) {
  std::array<char, omit_word_room> padded{};
  std::memcpy(padded.data(), text, len);
  return key_of_padded(padded.data());
}

// The first bytes of an entry that does not fit, enough for the user to find it.
std::string shown_entry(const std::array<char, 32>& kept, std::size_t len) {
  std::string shown(kept.data(), std::min(len, kept.size()));
  if (len > kept.size()) shown += "...";
  return shown;
}

}  // namespace

void load_articles(OmitList& list, TextReader& omtfile) {
  list = OmitList{};
  int n = 0;
  long entries = 0;
  std::array<char, 32> kept{};
  for (;;) {
    const std::size_t len = omtfile.token(kept);
    if (len == 0) break;
    if (len > article_chars) {
      throw Failure(std::string("CANNOT USE ") + omit_file_name + ": WORD LONGER THAN 10 LETTERS: " +
                        shown_entry(kept, len),
                    status_cannot_open);
    }
    ++entries;
    if (n < article_max) {
      std::memcpy(list.article[static_cast<std::size_t>(n)].data(), kept.data(), len);
      ++n;
    }
  }
  if (entries > article_max) {
    throw Failure(std::string("CANNOT USE ") + omit_file_name + ": " + std::to_string(entries) +
                      " WORDS, ONLY 125 FIT",
                  status_cannot_open);
  }
  std::sort(list.article.begin(), list.article.begin() + n, before);
  list.artc_count = n;
  list.keys.fill(past_every_key);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    list.keys[i] = key_of(list.article[i].data(), std::strlen(list.article[i].data()));
  }
}

void setup_articles(OmitList& list) {
  TextReader omtfile;
  if (!omtfile.open(omit_file_name)) {
    throw Failure(std::string("CANNOT OPEN FILE: ") + omit_file_name, status_cannot_open);
  }
  load_articles(list, omtfile);
}

// A text longer than any entry has a key that no entry has: its 11th byte is not zero.
int isarticle(const OmitList& list, const char* string) {
  // Keys compare in byte order, as the strings do, in two number comparisons.
  const OmitKey key = key_of(string, strnlen(string, omit_word_room));
  int top = 0;
  int bottom = list.artc_count - 1;
  while (top <= bottom) {
    const int middle = (top + bottom) / 2;
    const auto order = key <=> list.keys[static_cast<std::size_t>(middle)];
    if (order < 0) {
      bottom = middle - 1;
    } else if (order > 0) {
      top = middle + 1;
    } else {
      return 1;
    }
  }
  return 0;
}

// Fast because nothing in it depends on the word but data: the key is two loads, and
// each of the seven steps halves the range with a conditional move, where the binary
// search above mispredicts about every other probe. It ends on the last key not above
// the word's; past_every_key fills the slots beyond the entries.
int omit_listed(const OmitList& list, const char* padded_word) {
  const OmitKey key = key_of_padded(padded_word);
  const OmitKey* base = list.keys.data();
  for (std::size_t half = omit_slots / 2; half > 0; half /= 2) {
    const OmitKey& probe = base[half];
    const bool not_above = (probe.hi < key.hi) | ((probe.hi == key.hi) & (probe.lo <= key.lo));
    base += not_above ? half : 0;
  }
  return *base == key ? 1 : 0;
}

}  // namespace tq
