// Fuzz target: a terms file of any bytes. It is read, or refused with a message naming
// its line; an entry read is UTF-8 without control characters, and each writer that
// marks up text gives back the entry's text with no markup character of its own left
// bare in it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "common/failure.h"
#include "print/model.h"
#include "print/sortkey.h"
#include "print/terms.h"
#include "common/utf8.h"

namespace {

// What a writer makes of an entry of this text alone, without headings.
std::string written(tq::Format format, const std::string& text) {
  std::string out;
  const auto writer = tq::make_writer(format, false, [&](std::string_view s) { out += s; });
  writer->begin({});
  tq::Entry e;
  e.text = text;
  e.see.push_back(text);
  writer->entry(e);
  writer->end();
  return out;
}

// The text between the first `open` and the `close` after it.
std::string_view between(std::string_view s, std::string_view open, std::string_view close) {
  const std::size_t from = s.find(open);
  FUZZ_CHECK(from != std::string_view::npos);
  const std::size_t to = s.find(close, from + open.size());
  FUZZ_CHECK(to != std::string_view::npos);
  return s.substr(from + open.size(), to - from - open.size());
}

void check_entry(const tq::Term& t) {
  FUZZ_CHECK(!t.text.empty());
  FUZZ_CHECK(tq::utf8_fault(t.text) == t.text.size());
  for (const char c : t.text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  (void)tq::group_heading(tq::sort_key(t.text));
  for (const tq::TermWord& w : t.words) {
    // A word, or a phrase's words with one blank between them: each as the index has it.
    std::string_view rest = w.word;
    FUZZ_CHECK(w.phrase || rest.find(' ') == std::string_view::npos);
    for (;;) {
      const std::string_view one = rest.substr(0, rest.find(' '));
      FUZZ_CHECK(!one.empty() && one.size() <= 20);
      for (const char c : one) FUZZ_CHECK(c >= 'A' && c <= 'Z');
      if (one.size() == rest.size()) break;
      rest.remove_prefix(one.size() + 1);
    }
  }
  const std::string html = written(tq::Format::html, t.text);
  FUZZ_CHECK(between(html, "<li>", ". <em>See</em>").find_first_of("<>") == std::string_view::npos);
  const std::string xml = written(tq::Format::docbook, t.text);
  FUZZ_CHECK(between(xml, "<primaryie>", "</primaryie>").find_first_of("<>") == std::string_view::npos);
  const std::string troff = written(tq::Format::troff, t.text);
  const std::string_view line = between(troff, ".ti 0\n", "\n");
  FUZZ_CHECK(!line.empty() && line[0] != '.' && line[0] != '\'');
  for (const char c : line) FUZZ_CHECK((c & 0x80) == 0);  // beyond ASCII as \[uXXXX]
  for (const tq::Term& sub : t.subs) check_entry(sub);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<tq::Term> terms;
  std::size_t reported = 0;
  const auto report = [&](std::string_view sentence) {
    FUZZ_CHECK(sentence.starts_with("t.txt:") && sentence.find('\n') == std::string_view::npos);
    ++reported;
  };
  try {
    terms = tq::read_terms(text, "t.txt", report);
  } catch (const tq::Failure& f) {
    FUZZ_CHECK(f.status == 1 && reported > 0);
    FUZZ_CHECK(f.message.starts_with("t.txt: "));
    return 0;
  }
  FUZZ_CHECK(reported == 0);
  for (const tq::Term& t : terms) check_entry(t);
  return 0;
}
