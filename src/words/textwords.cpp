/*
 * Pushes the bytes of a text in chunks through a WordReader, which hands its words to a callback.
 * fill gathers a chunk; feed cuts it between words where it can and gives the reader two views of
 * equal length, the bytes as written and the same after read_latin_letters. feed leaves
 * reader.end() to its callers, so one reader can be fed several stretches in a row.
 */
#include "words/textwords.h"

#include <algorithm>
#include <cstring>

#include "platform/process.h"
#include "words/wordreader.h"

namespace tq {

namespace {

constexpr char ctrl_z = 26;

// Adds bytes of the text to text, up to about chunk; false once they have ended (their
// end, or a Ctrl-Z, which ctrl_z_read then tells).
bool fill(const ReadBytes& read, std::string& text, std::size_t chunk, bool& ctrl_z_read) {
  char block[1 << 16];
  while (text.size() < chunk) {
    const std::size_t got = read(std::span<char>(block, std::min(sizeof block, chunk)));
    if (got == 0) return false;
    const void* stop = std::memchr(block, ctrl_z, got);
    text.append(block, stop ? static_cast<std::size_t>(static_cast<const char*>(stop) - block) : got);
    if (stop) {
      ctrl_z_read = true;
      return false;
    }
  }
  return true;
}

}  // namespace

bool feed(WordReader& reader, const ReadBytes& bytes, std::size_t chunk, LatinReading& reading,
          const std::function<bool()>& going_on) {
  std::string original;
  std::string read;
  bool ctrl_z_read = false;
  for (bool more = true; more && going_on();) {
    more = fill(bytes, original, chunk, ctrl_z_read);
    read = original;
    const std::size_t held = read_latin_letters(std::span<char>(read.data(), read.size()), more, reading);
    std::size_t cut = read.size() - held;
    // A word that goes on past the bytes is read again with the next, from its start,
    // unless it fills them.
    if (more) {
      while (cut > 0 && joins_word(read[cut - 1])) --cut;
      // Without this, a word as long as the chunk would leave original full, fill would read
      // nothing more and the loop would go round without end.
      if (cut == 0) cut = read.size() - held;
    }
    reader.take(std::string_view(original).substr(0, cut), std::string_view(read).substr(0, cut));
    // What was not handed over stays in front of the next bytes: of "the cat sa" with more to
    // come, 8 bytes go and "sa" waits.
    original.erase(0, cut);
  }
  return ctrl_z_read;
}

unsigned text_parts(const SourceFile& source, const RunSettings& s, unsigned jobs) {
  // Ranges are cut from a known length, and carry_over divides by linesperpage, so lacking either
  // the text stays in one part.
  if (!threads_available() || !source.size() || (s.lines_flag && s.linesperpage < 1)) return 1;
  return range_workers(source.size(), jobs);
}

void read_text_words(SourceFile& source, std::string_view name, const RunSettings& s,
                     std::span<WordPart* const> parts, LatinReading& reading) {
  if (parts.size() > 1) return read_ranges_words(source, std::string(name), s, parts, reading);
  WordPart& part = *parts[0];
  const std::function<void(const TextWord&)> each = [&part](const TextWord& w) { part.take(w); };
  WordReader reader(s, each, s.pageno, 1);
  feed(reader, whole_source(source, std::string(name)), whole_chunk, reading, [] { return true; });
  reader.end();
}

void read_piece_words(std::string_view text, const std::function<void(const TextWord&)>& each) {
  const RunSettings s;
  WordReader reader(s, each, s.pageno, 1);
  std::string read(text);
  LatinReading ignored;
  // The false says that no bytes follow, as the piece is whole; what it counts is dropped.
  read_latin_letters(std::span<char>(read.data(), read.size()), false, ignored);
  reader.take(text, read);
  reader.end();
}

}  // namespace tq
