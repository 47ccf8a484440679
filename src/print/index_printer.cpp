// The index files' own words as the printed index, streamed from the merge.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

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

  void start(bool index_first, const std::string& heading_before) {
    lines.clear();
    ends.clear();
    firsts.clear();
    first = index_first;
    heading = heading_before;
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

// The entry of a word's lines (the word's own first).
void make_entry(std::span<const std::string_view> lines, const BatchPrinting& how, EntryPages& pages, Entry& e) {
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
    lines.clear();
    for (std::size_t i = b.firsts[k]; i < end; ++i) lines.push_back(b.line(i));
    make_entry(lines, how, pages, e);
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

// A piece of an index of one run (merge.h), printed by one thread as if the entries
// before it ended in the group of its own first entry; the calling thread mends its
// start where they did not. Its entries are found as print_index finds them.
struct PrintPiece {
  std::size_t k = 0;
  std::string printed;
  bool any = false;              // an entry printed
  std::string first_heading;     // the group of its first entry
  std::string last_heading;      // and of its last
  Entry first;                   // its first entry
  std::size_t first_end = 0;     // where the first entry ends in printed
  std::optional<Failure> failed;  // met after what printed holds
};

// The lines of a word and its forms, the word's first: its forms are looked up in the
// index when the word is printed under them (fold.h); none when it is printed under
// another.
bool word_lines(std::string_view line, const PrintSettings& settings, const OmittedWords& omit, Folding* folding,
                WordLookup* lookup, std::vector<std::string>& held, std::vector<std::string_view>& lines) {
  const std::string_view word = word_of(line);
  if (omit.has(word)) return false;
  if (settings.fold && !folding->target(word).empty()) return false;
  held.clear();
  if (settings.fold) {
    std::vector<std::string_view> found;
    const std::vector<std::string> group = folding->group(word);
    for (std::size_t i = 1; i < group.size(); ++i) {
      lookup->find(group[i], found);
      held.insert(held.end(), found.begin(), found.end());
    }
  }
  lines.assign(1, line);
  lines.insert(lines.end(), held.begin(), held.end());
  return true;
}

// The piece's printing: the entries of its lines, each written the moment it comes.
class PiecePrinter {
 public:
  PiecePrinter(PrintPiece& p, std::span<MergeInput> inputs, const OmittedWords& omit, const BatchPrinting& how)
      : p_(p), omit_(omit), how_(how),
        writer_(make_writer(how.settings.format, how.settings.standalone, [this](std::string_view bytes) {
          if (shown_) p_.printed += bytes;
        })) {
    if (how.settings.fold) folding_.emplace(lookup_.emplace(inputs), omit);  // its own: a lookup keeps a cache
  }

  void take(std::string_view merged) {
    const std::string_view line = without_line_end(merged);
    if (!word_lines(line, how_.settings, omit_, folding_ ? &*folding_ : nullptr, lookup_ ? &*lookup_ : nullptr,
                    held_, lines_)) {
      return;
    }
    make_entry(lines_, how_, pages_, e_);
    const std::string_view heading = line.substr(0, 1);
    if (!p_.any) {  // the state of a writer that has printed an entry of this group
      if (how_.settings.headings) writer_->group(heading);
      writer_->entry(Entry{});
      shown_ = true;
      p_.first_heading.assign(1, line.front());
      groups_.emplace(*writer_, how_.settings.headings, p_.first_heading);
    }
    groups_->add(heading, e_);
    if (!p_.any) {
      p_.first = e_;
      p_.first_end = p_.printed.size();
      p_.any = true;
    }
    p_.last_heading.assign(1, line.front());
  }

 private:
  PrintPiece& p_;
  const OmittedWords& omit_;
  const BatchPrinting& how_;
  bool shown_ = false;
  std::unique_ptr<IndexWriter> writer_;
  std::optional<WordLookup> lookup_;
  std::optional<Folding> folding_;
  std::optional<GroupedEntries> groups_;
  Entry e_;
  EntryPages pages_;
  std::vector<std::string> held_;
  std::vector<std::string_view> lines_;
};

void print_piece(PrintPiece& p, std::span<MergeInput> inputs, const OmittedWords& omit, const BatchPrinting& how) {
  p.printed.clear();
  p.any = false;
  p.failed.reset();
  PiecePrinter printer(p, inputs, omit, how);
  try {
    merge_piece(inputs.front(), p.k, [&](std::string_view merged) { printer.take(merged); });
  } catch (const Failure& f) {
    p.failed = f;
  }
}

// The first entry of a piece as the writer prints it after the entries before: at the
// index's start, or in another group.
std::string mended_start(const PrintPiece& p, bool begun, const std::string& heading, const BatchPrinting& how) {
  const PrintSettings& settings = how.settings;
  std::string out;
  bool shown = false;
  const std::unique_ptr<IndexWriter> writer =
      make_writer(settings.format, settings.standalone, [&](std::string_view bytes) {
        if (shown) out += bytes;
      });
  if (begun) {
    if (settings.headings) writer->group(heading);
    writer->entry(Entry{});
  }
  shown = true;
  if (!begun) writer->begin(how.shown_letters);
  GroupedEntries groups(*writer, settings.headings, begun ? heading : std::string());
  groups.add(p.first_heading, p.first);
  return out;
}

// An index of one run in pieces, each printed by a thread, written here in order.
void print_pieces(std::span<MergeInput> inputs, const OmittedWords& omit, const BatchPrinting& how,
                  const TextSink& out) {
  expect_unchanged(inputs.front());
  bool begun = false;
  std::string heading;  // the group of the last entry
  InOrder<PrintPiece> pieces(
      how.settings.threads.helpers, [&](PrintPiece& p) { print_piece(p, inputs, omit, how); },
      [&](PrintPiece& p) {
        if (p.any && begun && (!how.settings.headings || heading == p.first_heading)) {
          out(p.printed);
        } else if (p.any) {
          out(mended_start(p, begun, heading, how));
          out(std::string_view(p.printed).substr(p.first_end));
        }
        if (p.any) heading = p.last_heading;
        begun = begun || p.any;
        if (p.failed) throw *p.failed;
      });
  for (std::size_t k = 0; k < inputs.front().pieces.size(); ++k) {
    pieces.next().k = k;
    pieces.hand_over();
  }
  pieces.finish();
  expect_unchanged(inputs.front());
  if (!begun) throw Failure("the index files have no word to print: nothing is written", 1);
  out(end_printed(how.settings, heading));
}

// The merge, the omit list and the folding decide on the calling thread which lines make
// an entry; batches of them are printed by the threads and written here in order.
void print_batches(std::span<MergeInput> inputs, const OmittedWords& omit, const BatchPrinting& how,
                   const TextSink& out) {
  const PrintSettings& settings = how.settings;
  WordLookup lookup(inputs);
  Folding folding(lookup, omit);
  InOrder<Batch> batches(settings.threads.helpers, [&](Batch& b) { print_batch(b, how); },
                         [&](Batch& b) { out(b.printed); });
  bool begun = false;    // at the first entry, so that an index with none writes nothing
  std::string heading;   // the group of the last entry
  Batch* batch = nullptr;
  std::vector<std::string> held;  // the lines of a word's forms
  std::vector<std::string_view> lines;
  const auto hand_over = [&] {
    if (batch) batches.hand_over();
    batch = nullptr;
  };
  const auto take = [&](std::string_view merged) {
    const std::string_view line = without_line_end(merged);
    if (!word_lines(line, settings, omit, &folding, &lookup, held, lines)) return;
    if (!batch) (batch = &batches.next())->start(!begun, heading);
    begun = true;
    batch->firsts.push_back(batch->ends.size());
    for (const std::string_view l : lines) batch->add_line(l);
    if (settings.headings) heading.assign(1, line.front());
    if (batch->lines.size() >= settings.threads.batch_bytes) hand_over();
  };
  try {
    merge_runs(inputs, take);
  } catch (const Failure&) {
    hand_over();  // what was merged before the failure is printed, as it would have been at once
    batches.finish();
    throw;
  }
  hand_over();
  batches.finish();
  if (!begun) throw Failure("the index files have no word to print: nothing is written", 1);
  out(end_printed(settings, heading));
}

}  // namespace

void GroupedEntries::add(std::string_view heading, const Entry& e) {
  if (headings_ && heading != current_) {
    current_ = heading;
    writer_.group(heading);
  }
  writer_.entry(e);
}

// An input of one run checked in pieces is printed a piece a thread; any other index
// in batches.
void print_index(std::span<MergeInput> inputs, const PrintSettings& settings, const OmittedWords& omit,
                 const TextPages* text, const TextSink& out) {
  const bool shows_letters = settings.headings && settings.format == Format::html && settings.standalone;
  const std::vector<std::string> shown_letters =
      shows_letters ? letters_present(inputs, omit) : std::vector<std::string>{};
  const BatchPrinting how{settings, text, shown_letters};
  if (settings.threads.helpers && inputs.size() == 1 && inputs.front().pieces.size() > 1) {
    print_pieces(inputs, omit, how, out);
  } else {
    print_batches(inputs, omit, how, out);
  }
}

}  // namespace tq
