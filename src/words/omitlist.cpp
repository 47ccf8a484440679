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

// The key of 16 bytes that are the text and then zeros: two loads.
OmitKey loaded_key(const char* padded) {
  OmitKey key;
  std::memcpy(&key.hi, padded, 8);
  std::memcpy(&key.lo, padded + 8, 8);
  return key;
}

// The table holds each distinct key once, at its slot or the first free one after it.
// A zero key (an entry that begins with a NUL) is no word's, so it is left out.
void fill_table(OmitList& list, std::uint64_t spread) {
  list.table.fill(OmitKey{});
  list.table_reach = 0;
  list.spread = spread;
  for (std::size_t i = 0; i < static_cast<std::size_t>(list.artc_count); ++i) {
    std::array<char, omit_word_room> padded{};
    std::memcpy(padded.data(), list.article[i].data(), article_chars);
    const OmitKey key = loaded_key(padded.data());
    if (key == OmitKey{}) continue;
    const std::size_t home = omit_slot(key, spread);
    std::size_t reach = 0;
    while (list.table[(home + reach) % omit_slots] != OmitKey{} && list.table[(home + reach) % omit_slots] != key) {
      ++reach;
    }
    list.table[(home + reach) % omit_slots] = key;
    list.table_reach = std::max(list.table_reach, reach);
  }
}

// Every lookup compares a key's own slot and the table_reach after it: of a few spreads,
// the one that leaves the fewest, best none, is kept.
void choose_spread(OmitList& list) {
  constexpr int tries = 16;
  std::uint64_t best = 0;
  std::size_t best_reach = omit_slots;
  for (int t = 0; t < tries && best_reach > 0; ++t) {
    const std::uint64_t spread = 0xbf58476d1ce4e5b9 + static_cast<std::uint64_t>(t) * 0x9e3779b97f4a7c16;
    fill_table(list, spread);
    if (list.table_reach < best_reach) {
      best = spread;
      best_reach = list.table_reach;
    }
  }
  if (list.spread != best) fill_table(list, best);
}

// The first bytes of an entry that does not fit, enough for the user to find it.
std::string shown_entry(const std::array<char, 32>& kept, std::size_t len) {
  std::string shown(kept.data(), std::min(len, kept.size()));
  if (len > kept.size()) shown += "...";
  return shown;
}

}  // namespace

OmitFault read_articles(OmitList& list, TextReader& omtfile) {
  list = OmitList{};
  int n = 0;
  long entries = 0;
  std::array<char, 32> kept{};
  for (;;) {
    const std::size_t len = omtfile.token(kept);
    if (len == 0) break;
    if (len > article_chars) return {OmitFault::Kind::long_word, shown_entry(kept, len), 0};
    ++entries;
    if (n < article_max) {
      std::memcpy(list.article[static_cast<std::size_t>(n)].data(), kept.data(), len);
      ++n;
    }
  }
  // Part of the list would index words the user meant to leave out.
  if (omtfile.failed()) return {OmitFault::Kind::read_error, "", 0};
  if (entries > article_max) return {OmitFault::Kind::too_many, "", entries};
  std::sort(list.article.begin(), list.article.begin() + n, before);
  list.artc_count = n;
  choose_spread(list);
  return {};
}

void load_articles(OmitList& list, TextReader& omtfile) {
  const OmitFault fault = read_articles(list, omtfile);
  switch (fault.kind) {
    case OmitFault::Kind::none:
      return;
    case OmitFault::Kind::long_word:
      throw Failure(std::string("CANNOT USE ") + omit_file_name + ": WORD LONGER THAN 10 LETTERS: " + fault.word,
                    status_cannot_open);
    case OmitFault::Kind::read_error:
      throw Failure(std::string("CANNOT READ FILE: ") + omit_file_name, status_cannot_open);
    case OmitFault::Kind::too_many:
      throw Failure(std::string("CANNOT USE ") + omit_file_name + ": " + std::to_string(fault.entries) +
                        " WORDS, ONLY 125 FIT",
                    status_cannot_open);
  }
}

void setup_articles(OmitList& list) {
  TextReader omtfile;
  if (!omtfile.open(omit_file_name)) {
    throw Failure(std::string("CANNOT OPEN FILE: ") + omit_file_name, status_cannot_open);
  }
  load_articles(list, omtfile);
}

std::vector<DeadEntry> dead_entries(std::string_view text) {
  std::vector<DeadEntry> dead;
  std::size_t line = 1;
  for (std::size_t at = 0; at < text.size();) {
    if (is_white(static_cast<unsigned char>(text[at]))) {
      line += text[at++] == '\n';
      continue;
    }
    const std::size_t start = at;
    bool capitals = true;
    for (; at < text.size() && !is_white(static_cast<unsigned char>(text[at])); ++at) {
      capitals &= text[at] >= 'A' && text[at] <= 'Z';
    }
    if (!capitals) dead.push_back({line, std::string(text.substr(start, at - start))});
  }
  return dead;
}

int omit_listed(const OmitList& list, const char* padded_word) {
  return omit_key_listed(list, loaded_key(padded_word)) ? 1 : 0;
}

}  // namespace tq
