/*
 * Indexes a text into a file of a temporary working directory, checks that index against the index
 * files given beside the text, if there are some, and prints it. print_text_index runs the whole
 * path: interrupt guard, directory, indexing, check, printing, removal. The text's index goes from
 * index_text to the later steps through the file text.tql, reopened as a merge input. The failures
 * detected here leave as a Failure with status 1.
 */
#include "driver/text_index.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "book/bookrun.h"
#include "book/sizes.h"
#include "common/failure.h"
#include "common/pagestr.h"
#include "indexfile/indexline.h"
#include "platform/interrupts.h"
#include "platform/process.h"
#include "platform/sourcefile.h"
#include "platform/workdir.h"
#include "print/lookup.h"
#include "print/textpages.h"
#include "words/omitlist.h"

namespace tq {

namespace {

[[noreturn]] void fail(const std::string& message) { throw Failure(message, 1); }

// The text's index as the file path in dir; returns the words cut, as the reading counted them.
std::uint64_t index_text(const std::string& name, const RunSettings& pages, const WorkDir& dir, const std::string& path) {
  SourceFile source;
  if (!source.open(name)) fail("cannot open " + name + ": " + source.reason());
  const OmitList none{};  // only the words the scan always drops: tqprint's --omit leaves out the rest
  std::uint64_t cut_words = 0;
  BookJob job;
  job.source = &source;
  job.source_name = name;
  job.settings = pages;
  job.omit = &none;
  job.jobs = text_jobs();
  job.dir = &dir;
  job.target = "the working files in " + dir.path();
  // Only the call made with read_all set supplies the count; earlier progress calls leave it at 0.
  job.progress = [&](const TextPlace& place, bool read_all) {
    if (read_all) cut_words = place.latin.cut_words;
  };
  // index_book runs while the arguments are evaluated, so cut_words is read only after this
  // statement.
  write_stretches(index_book(job), path, job.target, job.target, job.jobs);
  return cut_words;
}

// Each line of the index files given must be the text's line of its word.
void check_index_files(std::span<MergeInput> given, std::span<MergeInput> text_index, const std::string& text_name,
                       const RunSettings& pages) {
  WordLookup lookup(text_index);
  std::vector<std::string_view> found;
  EntryPages theirs;
  EntryPages ours;
  merge_runs(given, [&](std::string_view line) {
    // The line without its ending, CR LF or LF; a line with neither is taken whole.
    const std::string_view bare = line.substr(0, line.find_first_of("\r\n"));
    const std::string_view field = word_field(bare);
    const std::string word(field.substr(0, field.find(' ')));
    const std::vector<std::string_view> one{bare};
    // Both sides go through union_pages, so that pages are compared and not the bytes of the
    // lines. The check runs one way: a word of the text that the index files lack is not noticed.
    union_pages(one, theirs);
    lookup.find(word, found);
    union_pages(found, ours);
    if (ours != theirs) {
      fail(pages_disagree(text_name, pages, word));
    }
  });
}

}  // namespace

unsigned text_jobs() { return std::min(processor_count(), max_jobs); }

std::string pages_disagree(const std::string& text_name, const RunSettings& pages, std::string_view word) {
  const std::string first = "--first-page " + std::to_string(shown_page(pages.pageno));
  // With lines_flag set and linesperpage 50 this reads " --lines-per-page 50", the option as a
  // user types it.
  const std::string lines = pages.lines_flag ? " --lines-per-page " + std::to_string(pages.linesperpage)
                                             : " and form feeds alone";
  return text_name + " read with " + first + lines + " puts " + std::string(word) +
         " on other pages than the index files do: give the page settings its index was made with "
         "(--first-page, --lines-per-page), or its own index files";
}

std::uint64_t print_text_index(const std::string& text_name, const RunSettings& pages, std::span<MergeInput> index_files,
                               const PrintSettings& settings, const OmittedWords& omit, const TextSink& out) {
  // Before any thread: the ones made after it leave the interrupts to it.
  std::optional<InterruptGuard> guard;
  try {
    // The optional lets the guard be made inside the try and still live to the end of the
    // function.
    guard.emplace();
  } catch (const std::system_error& e) {
    fail(std::string("cannot start a thread: ") + e.what());
  }
  // Declared after the guard, so that an exception destroys it first, while the guard still
  // stands.
  WorkDir dir;
  const std::string parent = temp_directory();
  // An empty string tells the guard that no directory was made; the next line turns that into a
  // failure.
  guard->protect([&] { return dir.make(parent) ? dir.path() : std::string(); });
  if (dir.path().empty()) fail("cannot make a working directory in " + parent + ": " + dir.reason());
  std::uint64_t cut_words = 0;
  std::vector<MergeInput> text_index(1);
  {
    cut_words = index_text(text_name, pages, dir, dir.file("text.tql"));
    text_index[0].name = dir.file("text.tql");
    if (!text_index[0].file.open(text_index[0].name)) fail("cannot open " + text_index[0].name);
    find_runs(text_index[0]);
    // Before the printing, so that a disagreement throws while nothing has yet gone to out.
    if (!index_files.empty()) check_index_files(index_files, text_index, text_name, pages);
    TextPages spelling;
    if (settings.spell_as_text) {
      // Asked for before the read, which goes through the text a second time from a source of its
      // own.
      spelling.want_every_spelling();
      SourceFile source;
      if (!source.open(text_name)) fail("cannot open " + text_name + ": " + source.reason());
      spelling.read(source, text_name, pages, text_jobs());
    }
    print_index(text_index, settings, omit, settings.spell_as_text ? &spelling : nullptr, out);
  }
  // Lets go of the index file before its directory is removed, since Windows normally refuses to
  // delete an open file. The guard is released last, once the directory has been dealt with.
  text_index.clear();
  dir.remove();
  guard->release();
  return cut_words;
}

}  // namespace tq
