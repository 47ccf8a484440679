#include "driver/print_command.h"

#include <functional>

#include "common/failure.h"
#include "common/pagestr.h"
#include "driver/job_output.h"
#include "driver/print_messages.h"
#include "indexfile/merge.h"
#include "platform/console.h"
#include "platform/inputfile.h"
#include "platform/sourcefile.h"
#include "platform/textreader.h"
#include "driver/text_index.h"
#include "print/lookup.h"
#include "print/suggest.h"
#include "print/textpages.h"
#include "words/latin.h"

namespace tq {

namespace {

constexpr int status_failed = 1;
constexpr std::string_view program = "tqprint";

[[noreturn]] void fail(const std::string& message) {
  throw Failure(std::string(program) + ": " + message + "\n", status_failed);
}

// A file the user names besides the index files: its identity, for the check of
// standard output, and its whole text.
struct ListFile {
  std::string name;
  std::optional<FileId> id;
  std::string text;
};

ListFile read_list_file(const std::optional<std::string>& given) {
  ListFile f{given.value_or(""), std::nullopt, {}};
  if (!given) return f;
  const std::string& name = *given;
  TextReader reader;
  if (!reader.open(name)) fail("cannot open " + name);
  f.id = reader.file_id();
  for (std::string_view chunk; !(chunk = reader.chunk()).empty();) f.text += chunk;
  if (reader.failed()) fail("cannot read " + name);
  return f;
}

std::vector<MergeInput> open_inputs(const std::vector<std::string>& files) {
  std::vector<MergeInput> inputs;
  inputs.reserve(files.size());
  for (const std::string& name : files) {
    MergeInput& in = inputs.emplace_back();
    in.name = name;
    if (!in.file.open(name)) fail("cannot open " + name);
  }
  return inputs;
}

// The index written onto one of the files it is made from would change that file while
// it is read, or lose it.
void refuse_output_onto(const std::vector<MergeInput>& inputs, const ListFile& terms, const std::vector<ListFile>& omits,
                        const std::optional<FileId>& text_id, const std::string& text) {
  const auto out = stream_file_id(Stream::output);  // only an ordinary file can be one of them
  if (!out) return;
  if (text_id == out) fail("standard output is the text " + text + ": write the index to another file");
  for (const MergeInput& in : inputs) {
    if (in.file.id() == out) fail("standard output is the input " + in.name + ": write the index to another file");
  }
  if (terms.id == out) fail("standard output is the terms file " + terms.name + ": write the index to another file");
  for (const ListFile& omit : omits) {
    if (omit.id == out) fail("standard output is the omit file " + omit.name + ": write the index to another file");
  }
}

// What the text's options need of the others, before any file is opened.
void check_text_options(const PrintArgs& got) {
  if (!got.text) {
    if (got.suggest) fail("--suggest finds its entries in the text: give it with --text BOOK.TXT");
    if (got.files.empty()) fail("no index file given\nTry 'tqprint --help' for more information.");
    return;
  }
  if (got.settings.fold && got.files.empty()) {
    fail("--fold finds a word's forms in index files: give the text's index files too, or leave --fold out");
  }
  if (got.suggest && got.terms) fail("--suggest writes a terms file: leave --terms out");
}

// The settings of the text's pages as a message names them.
std::string page_settings(const RunSettings& s) {
  std::string out = "--first-page " + std::to_string(shown_page(s.pageno));
  out += s.lines_flag ? " --lines-per-page " + std::to_string(s.linesperpage) : " and form feeds alone";
  return out;
}

void warn_cut_words(const PrintArgs& got, std::uint64_t cut_words) {
  if (cut_words > 0) say_error(std::string(program) + ": " + cut_words_warning(*got.text, cut_words));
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
  text.read(source, *got.text, got.text_settings, program);
  warn_cut_words(got, text.cut_words());
}

// The index files given with the text must be its index: each word of the terms file
// on the same pages in both.
void check_pages(const TextPages& text, const std::vector<Term>& terms, std::span<MergeInput> inputs,
                 const PrintArgs& got) {
  if (inputs.empty()) return;
  WordLookup lookup(inputs, program);
  std::vector<std::string_view> found;
  PageStrings pages;
  const std::function<void(const std::vector<Term>&)> check = [&](const std::vector<Term>& ts) {
    for (const Term& t : ts) {
      for (const TermWord& w : t.words) {
        if (w.phrase) continue;
        // A word the index files have not may be one of its omit file's.
        if (!lookup.find(w.word, found)) continue;
        union_pages(found, pages);
        if (pages != text.word_pages(w.word)) {
          fail(*got.text + " read with " + page_settings(got.text_settings) + " puts " + w.word +
               " on other pages than the index files do: give the text with the page settings its index was made "
               "with (--first-page, --lines-per-page), or its own index files");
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
    cut_words = suggest_terms(source, *got.text, settings, omit, [&job](std::string_view bytes) { job.write(bytes); },
                              program);
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
  warn_cut_words(got, cut_words);
  return 0;
}

}  // namespace

int print_command(const std::vector<std::string>& args) {
  const PrintArgs got = read_print_args(args);
  switch (got.action) {
    case PrintArgs::Action::usage: return print_job(program, print_usage_text);
    case PrintArgs::Action::help: return print_job(program, print_help_text);
    case PrintArgs::Action::version: return print_job(program, print_version_text);
    case PrintArgs::Action::bad_option: fail(got.bad_option + "\nTry 'tqprint --help' for more information.");
    case PrintArgs::Action::print: break;
  }
  check_text_options(got);
  // Known before any file is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) fail("standard output is closed");
  console_binary();
  std::vector<MergeInput> inputs = open_inputs(got.files);
  std::vector<ListFile> omits;
  for (const std::string& name : got.omit) omits.push_back(read_list_file(name));
  const ListFile terms = read_list_file(got.terms);
  SourceFile source;
  if (got.text && !source.open(*got.text)) fail("cannot open " + *got.text + ": " + source.reason());
  refuse_output_onto(inputs, terms, omits, got.text ? source.id() : std::nullopt, got.text.value_or(""));
  OmittedWords omitted;
  for (const ListFile& omit : omits) omitted.add(omit.text, omit.name, program);
  if (got.suggest) return suggest(source, got, omitted);
  const std::vector<Term> chosen = got.terms ? read_terms(terms.text, terms.name, program) : std::vector<Term>{};
  for (MergeInput& in : inputs) find_runs(in, program);
  PrintSettings settings = got.settings;
  settings.spell_as_text = got.text && !got.case_given;
  std::optional<TextPages> text;
  if (got.text && got.terms) {
    text.emplace();
    read_terms_text(*text, chosen, source, got);
    check_pages(*text, chosen, inputs, got);
  }
  OutputJob job(program);
  const TextSink out = [&job](std::string_view bytes) { job.write(bytes); };
  try {
    if (got.terms) {
      print_terms(inputs, chosen, terms.name, text ? &*text : nullptr, settings, omitted, out,
                  [](std::string_view message) { say_error(message); }, program);
    } else if (got.text) {
      warn_cut_words(got, print_text_index(*got.text, got.text_settings, inputs, settings, omitted, out));
    } else {
      print_index(inputs, settings, omitted, nullptr, out, program);
    }
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
  return 0;
}

}  // namespace tq
