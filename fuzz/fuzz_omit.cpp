// Fuzz target: loading the omit list from the bytes of an omit file. The outcome is
// checked against a plain reading of the same bytes: carriage returns dropped, the data
// ended at the first Ctrl-Z, entries split at white space. A list that loads must find
// every entry (as a C string, up to its first NUL) and nothing else; a file that does not
// fit must be refused with the first entry that is too long, or else with the count.
// The entries that omit nothing are those with a byte other than a capital, in order.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "common/failure.h"
#include "platform/textreader.h"
#include "words/omitlist.h"
#include "words/omitlist_plain.h"

namespace {

// The bytes as read: carriage returns dropped, up to the first Ctrl-Z.
std::string data_of(std::string_view bytes) {
  std::string data;
  for (const char c : bytes) {
    if (c == 26) break;
    if (c != '\r') data += c;
  }
  return data;
}

std::vector<std::string> entries_of(const std::string& data) {
  std::vector<std::string> out;
  std::string cur;
  for (const char c : data) {
    if (tq::is_white(static_cast<unsigned char>(c))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string refusal(const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (e.size() > static_cast<std::size_t>(tq::article_chars)) {
      std::string shown = e.substr(0, 32);
      if (e.size() > 32) shown += "...";
      return "CANNOT USE TALQUILL.OMT: WORD LONGER THAN 10 LETTERS: " + shown;
    }
  }
  if (entries.size() > static_cast<std::size_t>(tq::article_max)) {
    return "CANNOT USE TALQUILL.OMT: " + std::to_string(entries.size()) + " WORDS, ONLY 125 FIT";
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string readable = data_of(bytes);
  const std::vector<std::string> entries = entries_of(readable);
  const std::string want_refusal = refusal(entries);

  tq::OmitList list;
  tq::TextReader in(bytes);
  try {
    tq::load_articles(list, in);
  } catch (const tq::Failure& f) {
    FUZZ_CHECK(f.status == 1);
    FUZZ_CHECK(f.message == want_refusal);
    return 0;
  }
  FUZZ_CHECK(want_refusal.empty());
  std::vector<std::string> dead;
  for (const tq::DeadEntry& d : tq::dead_entries(readable)) dead.push_back(d.entry);
  std::vector<std::string> want_dead;
  for (const std::string& e : entries) {
    if (e.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) want_dead.push_back(e);
  }
  FUZZ_CHECK(dead == want_dead);
  FUZZ_CHECK(list.artc_count == static_cast<int>(entries.size()));

  std::set<std::string> words;  // what the entries are as C strings
  for (const std::string& e : entries) words.insert(e.c_str());
  for (const std::string& w : words) {
    FUZZ_CHECK(tq::isarticle(list, w.c_str()) == 1);
    // Near misses: one byte more, one byte less, the last byte changed.
    std::vector<std::string> probes{w + "A", w.substr(0, w.empty() ? 0 : w.size() - 1)};
    if (!w.empty()) probes.push_back(w.substr(0, w.size() - 1) + static_cast<char>(w.back() ^ 1));
    for (const std::string& p : probes) {
      FUZZ_CHECK(tq::isarticle(list, p.c_str()) == (words.count(p.c_str()) ? 1 : 0));
    }
  }
  for (const char* p : {"THE", "AND", "ZZZZZZZZZZ", "ZZZZZZZZZZZ"}) {
    FUZZ_CHECK(tq::isarticle(list, p) == (words.count(p) ? 1 : 0));
  }
  return 0;
}
