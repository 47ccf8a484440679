// The index files' own words as the printed index, streamed from the merge.
#include <algorithm>
#include <array>
#include <memory>

#include "common/failure.h"
#include "common/inorder.h"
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

// A stretch of the index's entries, printed by one thread: its lines are copied in, so
// that the merge goes on while it is printed.
struct Batch {
  std::string lines;                // its entries' lines one after another, without line ends
  std::vector<std::size_t> ends;    // where each line ends in lines
  std::vector<std::size_t> firsts;  // each entry's first line; its others go on to the next's
  bool first = false;               // its first entry is the index's first: the writer begins there
  std::string heading;              // the group of the entry before its first; empty: none
  std::string printed;

  void clear() {
    lines.clear();
    ends.clear();
    firsts.clear();
    first = false;
    heading.clear();
  }
  void add_line(std::string_view line) {
    lines += line;
    ends.push_back(lines.size());
  }
  std::string_view line(std::size_t i) const {
    const std::size_t from = i > 0 ? ends[i - 1] : 0;
    return std::string_view(lines).substr(from, ends[i] - from);
  }
};

// What every batch is printed with.
struct BatchPrinting {
  const PrintSettings& settings;
  const TextPages* text;
  std::span<const std::string> shown_letters;
};

// An entry of the batch, its lines those from `first` to `end`.
void make_entry(const Batch& b, std::size_t first, std::size_t end, const BatchPrinting& how,
                std::vector<std::string_view>& lines, EntryPages& pages, Entry& e) {
  lines.clear();
  for (std::size_t i = first; i < end; ++i) lines.push_back(b.line(i));
  const std::string_view word = word_of(lines.front());
  union_pages(lines, pages);
  const PrintSettings& settings = how.settings;
  if (settings.spell_as_text && how.text) e.text = how.text->spelled(std::string(word));
  // A spelling the format cannot print gives way to the index's own word.
  if (!(settings.spell_as_text && how.text) || e.text.empty() || !format_prints(settings.format, e.text)) {
    set_cased(e.text, word, settings.letter_case);
  }
  page_items(pages, settings.ranges, e.pages);
}

// The batch's entries as its own writer prints them. A batch after the first brings its
// writer to the state of the one before it: the group before and an entry of it, written
// to nothing (model.h: no writer's state depends on more).
void print_batch(Batch& b, const BatchPrinting& how) {
  b.printed.clear();
  bool shown = false;
  const std::unique_ptr<IndexWriter> writer = make_writer(how.settings.format, how.settings.standalone,
                                                          [&](std::string_view bytes) {
                                                            if (shown) b.printed += bytes;
                                                          });
  if (!b.first) {
    if (how.settings.headings) writer->group(b.heading);
    writer->entry(Entry{});
  }
  shown = true;
  if (b.first) writer->begin(how.shown_letters);
  GroupedEntries groups(*writer, how.settings.headings, b.heading);
  Entry e;
  EntryPages pages;
  std::vector<std::string_view> lines;
  for (std::size_t k = 0; k < b.firsts.size(); ++k) {
    const std::size_t end = k + 1 < b.firsts.size() ? b.firsts[k + 1] : b.ends.size();
    make_entry(b, b.firsts[k], end, how, lines, pages, e);
    groups.add(b.line(b.firsts[k]).substr(0, 1), e);
  }
}

// The writer's last words, after the entries before (as print_batch brings it there).
std::string end_printed(const PrintSettings& settings, std::string_view heading) {
  std::string out;
  bool shown = false;
  const std::unique_ptr<IndexWriter> writer = make_writer(settings.format, settings.standalone,
                                                          [&](std::string_view bytes) {
                                                            if (shown) out += bytes;
                                                          });
  if (settings.headings) writer->group(heading);
  writer->entry(Entry{});
  shown = true;
  writer->end();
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

// The merge, the omit list and the folding decide on the calling thread which lines make
// an entry; batches of them are printed by the threads and written here in order.
void print_index(std::span<MergeInput> inputs, const PrintSettings& settings, const OmittedWords& omit,
                 const TextPages* text, const TextSink& out) {
  WordLookup lookup(inputs);
  Folding folding(lookup, omit);
  const bool shows_letters = settings.headings && settings.format == Format::html && settings.standalone;
  const std::vector<std::string> shown_letters =
      shows_letters ? letters_present(inputs, omit) : std::vector<std::string>{};
  const BatchPrinting how{settings, text, shown_letters};
  InOrder<Batch> batches(settings.threads.helpers, [&](Batch& b) { print_batch(b, how); },
                         [&](Batch& b) { out(b.printed); });
  bool begun = false;    // at the first entry, so that an index with none writes nothing
  std::string heading;   // the group of the last entry
  Batch* batch = nullptr;
  std::vector<std::string> held;  // the lines of a word's forms
  std::vector<std::string_view> found;
  const auto hand_over = [&] {
    if (!batch) return;
    batches.hand_over();
    batch = nullptr;
  };
  const auto take = [&](std::string_view merged) {
    const std::string_view line = without_line_end(merged);
    const std::string_view word = word_of(line);
    if (omit.has(word)) return;
    if (settings.fold && !folding.target(word).empty()) return;
    held.clear();
    if (settings.fold) {
      const std::vector<std::string> group = folding.group(word);
      for (std::size_t i = 1; i < group.size(); ++i) {
        lookup.find(group[i], found);
        held.insert(held.end(), found.begin(), found.end());
      }
    }
    if (!batch) {
      batch = &batches.next();
      batch->clear();
      batch->first = !begun;
      batch->heading = heading;
    }
    begun = true;
    batch->firsts.push_back(batch->ends.size());
    batch->add_line(line);
    for (const std::string& form : held) batch->add_line(form);
    if (settings.headings) heading.assign(1, line.front());
    if (batch->lines.size() >= settings.threads.batch_bytes) hand_over();
  };
  try {
    merge_runs(inputs, take);
  } catch (const Failure&) {
    // What was merged before the failure is printed, as it would have been at once.
    hand_over();
    batches.finish();
    throw;
  }
  hand_over();
  batches.finish();
  if (!begun) throw Failure("the index files have no word to print: nothing is written", 1);
  out(end_printed(settings, heading));
}

}  // namespace tq
