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

std::size_t first_slot(const OmitKey& key) {
  const std::uint64_t mixed = key.lo * 0x9e3779b97f4a7c15ULL ^ key.hi * 0xc2b2ae3d27d4eb4fULL;
  return static_cast<std::size_t>(mixed >> 56) % omit_slots;
}

void index_entry(OmitList& list, std::string_view entry) {
  const OmitKey key = omit_key(entry);
  std::size_t i = first_slot(key);
  while (list.index[i] != OmitKey{} && list.index[i] != key) i = (i + 1) % omit_slots;
  list.index[i] = key;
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
  // An entry compares as a C string does, up to its first NUL.
  for (int i = 0; i < n; ++i) index_entry(list, list.article[static_cast<std::size_t>(i)].data());
}

void setup_articles(OmitList& list) {
  TextReader omtfile;
  if (!omtfile.open(omit_file_name)) {
    throw Failure(std::string("CANNOT OPEN FILE: ") + omit_file_name, status_cannot_open);
  }
  load_articles(list, omtfile);
}

OmitKey omit_key(std::string_view word) {
  std::array<char, sizeof(OmitKey)> padded{};
  std::memcpy(padded.data(), word.data(), word.size());
  return omit_key_padded(padded.data(), word.size());
}

int isarticle(const OmitList& list, const OmitKey& key) {
  for (std::size_t i = first_slot(key);; i = (i + 1) % omit_slots) {
    if (list.index[i] == key) return 1;
    if (list.index[i] == OmitKey{}) return 0;
  }
}

int isarticle(const OmitList& list, const char* string) {
  const std::size_t len = strnlen(string, article_chars + 1);
  return len <= article_chars && isarticle(list, omit_key(std::string_view(string, len))) ? 1 : 0;
}

}  // namespace tq
