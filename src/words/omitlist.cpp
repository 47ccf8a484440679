#include "words/omitlist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/failure.h"

namespace tq {

namespace {

bool before(const std::array<char, article_chars + 1>& a,
            const std::array<char, article_chars + 1>& b) {
  return std::strcmp(a.data(), b.data()) < 0;
}

// The key of a text of at most article_chars bytes before its NUL.
OmitKey key_of(const char* text, std::size_t len) {
  std::array<unsigned char, 16> bytes{};
  std::memcpy(bytes.data(), text, len);
  OmitKey key;
  for (std::size_t i = 0; i < 8; ++i) {
    key.hi = key.hi << 8 | bytes[i];
    key.lo = key.lo << 8 | bytes[i + 8];
  }
  return key;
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
  // Part of the list would index words the user meant to leave out.
  if (omtfile.failed()) throw Failure(std::string("CANNOT READ FILE: ") + omit_file_name, status_cannot_open);
  if (entries > article_max) {
    throw Failure(std::string("CANNOT USE ") + omit_file_name + ": " + std::to_string(entries) +
                      " WORDS, ONLY 125 FIT",
                  status_cannot_open);
  }
  std::sort(list.article.begin(), list.article.begin() + n, before);
  list.artc_count = n;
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

int isarticle(const OmitList& list, const char* string) {
  const std::size_t len = strnlen(string, article_chars + 1);
  if (len > article_chars) return 0;  // longer than any entry
  // Keys compare in byte order, as the strings do, in two number comparisons.
  const OmitKey key = key_of(string, len);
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

}  // namespace tq
