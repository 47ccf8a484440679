// The index files' own words as the printed index, streamed from the merge.
#include <array>

#include "common/failure.h"
#include "common/wrec.h"
#include "indexfile/indexline.h"
#include "print/fold.h"
#include "print/lookup.h"
#include "print/printing.h"
#include "print/writers.h"

namespace tq {

namespace {

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view word_of(std::string_view line) {
  const std::string_view field = word_field(line);
  return field.substr(0, field.find(' '));
}

// Into out, whose room serves the next word too.
void set_cased(std::string& out, std::string_view word, LetterCase letter_case) {
  out.assign(word);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool capital = letter_case == LetterCase::upper || (letter_case == LetterCase::capital && i == 0);
    if (!capital) out[i] = static_cast<char>(out[i] | 0x20);
  }
}

// The letters that have a word the omit list leaves: a pass of the merge of its own, for
// the writers that show the letters before the entries. Folding takes no letter away: a
// form has the first letter of the singular it is printed under.
std::vector<std::string> letters_present(std::span<MergeInput> inputs, const OmittedWords& omit) {
  std::array<bool, letters> seen{};
  merge_runs(inputs, [&](std::string_view line) {
    if (!omit.has(word_of(line))) seen[static_cast<std::size_t>(line[0] - 'A')] = true;
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i]) out.emplace_back(1, static_cast<char>('A' + i));
  }
  return out;
}

}  // namespace

void GroupedEntries::add(std::string_view heading, const Entry& e) {
  if (headings_ && heading != current_) {
    current_ = heading;
    writer_.group(heading);
  }
  writer_.entry(e);
}

void print_index(std::span<MergeInput> inputs, const PrintSettings& settings, const OmittedWords& omit,
                 const TextPages* text, const TextSink& out) {
  WordLookup lookup(inputs);
  Folding folding(lookup, omit);
  const std::unique_ptr<IndexWriter> writer = make_writer(settings.format, settings.standalone, out);
  const bool shows_letters = settings.headings && settings.format == Format::html && settings.standalone;
  const std::vector<std::string> shown_letters =
      shows_letters ? letters_present(inputs, omit) : std::vector<std::string>{};
  bool begun = false;  // at the first entry, so that an index with none writes nothing
  GroupedEntries groups(*writer, settings.headings);
  Entry e;
  EntryPages pages;
  std::vector<std::string> held;  // the lines of a word's forms
  std::vector<std::string_view> lines;
  std::vector<std::string_view> found;
  merge_runs(inputs, [&](std::string_view merged) {
    const std::string_view line = without_line_end(merged);
    const std::string_view word = word_of(line);
    if (omit.has(word)) return;
    lines.assign(1, line);
    if (settings.fold) {
      if (!folding.target(word).empty()) return;
      held.clear();
      const std::vector<std::string> group = folding.group(word);
      for (std::size_t i = 1; i < group.size(); ++i) {
        lookup.find(group[i], found);
        held.insert(held.end(), found.begin(), found.end());
      }
      lines.insert(lines.end(), held.begin(), held.end());
    }
    union_pages(lines, pages);
    if (settings.spell_as_text && text) e.text = text->spelled(std::string(word));
    // A spelling the format cannot print gives way to the index's own word.
    if (!(settings.spell_as_text && text) || e.text.empty() || !format_prints(settings.format, e.text)) {
      set_cased(e.text, word, settings.letter_case);
    }
    page_items(pages, settings.ranges, e.pages);
    if (!begun) writer->begin(shown_letters);
    begun = true;
    groups.add(std::string_view(line.data(), 1), e);
  });
  if (!begun) throw Failure("the index files have no word to print: nothing is written", 1);
  writer->end();
}

}  // namespace tq
