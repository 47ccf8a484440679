#include "driver/print_command.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "common/failure.h"
#include "common/pagestr.h"
#include "driver/job_output.h"
#include "driver/guarded_main.h"
#include "driver/list_file.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/print_messages.h"
#include "indexfile/merge.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/sourcefile.h"
#include "common/utf8.h"
#include "driver/text_index.h"
#include "print/lookup.h"
#include "print/suggest.h"
#include "print/textpages.h"
#include "print/writers.h"
#include "words/latin.h"

namespace tq {

namespace {

constexpr int status_failed = 1;
constexpr std::string_view program = "tqprint";

[[noreturn]] void fail(const std::string& message) { throw Failure(message, status_failed); }

// Index bytes worth a thread of their own: a thread takes a tenth of a millisecond or
// more to start, and on a busy machine a thread more than this many costs more than it
// gives (the King James text's index of 1 MB printed fastest by 4 to 6 threads at a
// load of 17 on 15 processors). An index of less than two such stretches is read and
// printed by one thread.
constexpr std::uint64_t index_bytes_a_thread = std::uint64_t{192} << 10;

// The threads that help to check and print the index files: one for each stretch of
// index_bytes_a_thread after the first, one a processor at most.
unsigned helpers_for(const std::vector<MergeInput>& inputs) {
  if (!threads_available()) return 0;
  std::uint64_t bytes = 0;
  for (const MergeInput& in : inputs) bytes += in.file.size().value_or(0);
  const std::uint64_t threads = std::min<std::uint64_t>(bytes / index_bytes_a_thread, processor_count());
  return threads < 2 ? 0 : static_cast<unsigned>(threads - 1);
}

// A LaTeX document that cannot set an entry's character stops at it: refused before
// anything is written.
void refuse_unprintable(const std::vector<Term>& terms, const std::string& name) {
  for (const Term& t : terms) {
    if (const auto cp = latex_unprintable(t.text)) {
      fail(name + ":" + std::to_string(t.line) + ": " + t.text + ": " + code_point_name(*cp) +
           " cannot be set in LaTeX with T1 and Latin Modern: write it another way, or print another format");
    }
    refuse_unprintable(t.subs, name);
  }
}

// What the text's options need of the others, before any file is opened.
void check_text_options(const PrintArgs& got) {
  if (!got.text) {
    if (got.suggest) fail("--suggest finds its entries in the text: give it with --text BOOK.TXT");
    if (got.files.empty()) fail(usage_error(program, "no index file given"));
    return;
  }
  if (got.settings.fold && got.files.empty()) {
    fail("--fold finds a word's forms in index files: give the text's index files too, or leave --fold out");
  }
  if (got.suggest && got.terms) fail("--suggest writes a terms file: leave --terms out");
}

void warn_cut_words(const PrintArgs& got, std::uint64_t cut_words) {
  if (cut_words > 0) say_message(program, cut_words_warning(*got.text, cut_words));
}

// The words and phrases of the terms file, found in the text.
void read_terms_text(TextPages& text, const std::vector<Term>& terms, SourceFile& source, const PrintArgs& got) {
  const std::function<void(const std::vector<Term>&)> want = [&](const std::vector<Term>& ts) {
    for (const Term& t : ts) {
      for (const TermWord& w : t.words) w.phrase ? text.want_phrase(w.word) : text.want_word(w.word);
      want(t.subs);
    }
  };
  want(terms);
  text.read(source, *got.text, got.text_settings, text_jobs());
  warn_cut_words(got, text.cut_words());
}

// The index files given with the text must be its index: each word of the terms file
// on the same pages in both.
void check_pages(const TextPages& text, const std::vector<Term>& terms, std::span<MergeInput> inputs,
                 const PrintArgs& got) {
  if (inputs.empty()) return;
  WordLookup lookup(inputs);
  std::vector<std::string_view> found;
  EntryPages pages;
  const std::function<void(const std::vector<Term>&)> check = [&](const std::vector<Term>& ts) {
    for (const Term& t : ts) {
      for (const TermWord& w : t.words) {
        // A word the index files have not may be one of its omit file's.
        if (w.phrase || !lookup.find(w.word, found)) continue;
        union_pages(found, pages);
        if (pages != text.word_pages(w.word)) {
          fail(pages_disagree(*got.text, got.text_settings, w.word));
        }
      }
      check(t.subs);
    }
  };
  check(terms);
}

// The terms file of the text's names and words, as the index is written: all or nothing.
int suggest(SourceFile& source, const PrintArgs& got, const OmittedWords& omit) {
  OutputJob job(program);
  SuggestSettings settings;
  settings.pages = got.text_settings;
  settings.words = got.suggest_words;
  std::uint64_t cut_words = 0;
  try {
    cut_words = suggest_terms(
        source, *got.text, settings, omit, [&job](std::string_view bytes) { job.write(bytes); }, text_jobs());
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
  warn_cut_words(got, cut_words);
  return 0;
}

// The files of a print, each opened once: the index files, the omit and terms files and
// the text.
struct PrintFiles {
  std::vector<MergeInput> inputs;
  std::vector<ListFile> omits;
  ListFile terms;
  SourceFile source;
};

// Opens them all; none may be standard output.
void open_files(const PrintArgs& got, PrintFiles& f) {
  f.inputs = open_inputs(got.files);
  for (const std::string& name : got.omit) f.omits.push_back(read_omit_file(name));
  // A text's words are left out as tqbook leaves them out; index files were left out of
  // when they were made.
  if (got.text && got.omit.empty()) f.omits.push_back(read_omit_file(std::nullopt));
  f.terms = read_list_file(got.terms, true);
  for (const MergeInput& in : f.inputs) refuse_output_onto(in.file.id(), "the input", in.name);
  refuse_output_onto(f.terms.id, "the terms file", f.terms.name);
  for (const ListFile& omit : f.omits) refuse_output_onto(omit.id, "the omit file", omit.name);
  if (got.text) {
    if (!f.source.open(*got.text)) fail("cannot open " + *got.text + ": " + f.source.reason());
    refuse_output_onto(f.source.id(), "the text", *got.text);
    // Printed whole, the text is read twice: once indexed, once for its spellings.
    if (!got.terms && !got.suggest && !f.source.size()) {
      fail(*got.text + " is not an ordinary file, and a text printed without --terms is read twice: save it to a "
           "file and give that");
    }
  }
}

// The printed index, the terms' entries or the index's own words, to standard output.
void write_printed(const PrintArgs& got, PrintFiles& f, const std::vector<Term>& chosen, const TextPages* text,
                   const OmittedWords& omitted, const TextSink& say, Helpers* helpers) {
  PrintSettings settings = got.settings;
  settings.threads.helpers = helpers;
  settings.spell_as_text = got.text && !got.case_given;
  if (got.front_matter) settings.ranges.front_matter_from = shown_page(got.text_settings.pageno);
  OutputJob job(program);
  const TextSink out = [&job](std::string_view bytes) { job.write(bytes); };
  try {
    if (got.terms) {
      print_terms(f.inputs, chosen, f.terms.name, text, settings, omitted, out, say);
    } else if (got.text) {
      warn_cut_words(got, print_text_index(*got.text, got.text_settings, f.inputs, settings, omitted, out));
    } else {
      print_index(f.inputs, settings, omitted, nullptr, out);
    }
  } catch (const Failure& failure) {
    throw job.taken_back(failure);
  }
  job.finish();
}

}  // namespace

int print_command(const std::vector<std::string>& args) {
  const PrintArgs got = read_print_args(args);
  switch (got.action) {
    case PrintArgs::Action::usage: return print_job(print_usage_text);
    case PrintArgs::Action::help: return print_job(print_help_text);
    case PrintArgs::Action::version: return print_job(version_text(program));
    case PrintArgs::Action::bad_option: fail(usage_error(program, got.bad_option));
    case PrintArgs::Action::print: break;
  }
  check_text_options(got);
  // Known before any file is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) fail("standard output is closed");
  console_binary();
  PrintFiles f;
  open_files(got, f);
  const TextSink say = [](std::string_view sentence) { say_message(program, sentence); };
  OmittedWords omitted;
  for (const ListFile& omit : f.omits) omitted.add(omit.text, omit.name, say);
  if (got.suggest) return suggest(f.source, got, omitted);
  const std::vector<Term> chosen = got.terms ? read_terms(f.terms.text, f.terms.name, say) : std::vector<Term>{};
  if (got.settings.format == Format::latex) refuse_unprintable(chosen, f.terms.name);
  std::optional<Helpers> helpers;
  if (const unsigned count = helpers_for(f.inputs); count > 0) helpers.emplace(count);
  Helpers* const help = helpers ? &*helpers : nullptr;
  for (MergeInput& in : f.inputs) find_runs(in, help);
  std::optional<TextPages> text;
  if (got.text && got.terms) {
    text.emplace();
    read_terms_text(*text, chosen, f.source, got);
    check_pages(*text, chosen, f.inputs, got);
  }
  write_printed(got, f, chosen, text ? &*text : nullptr, omitted, say, help);
  return 0;
}

}  // namespace tq
