#include "driver/print_command.h"

#include "common/failure.h"
#include "driver/job_output.h"
#include "driver/print_messages.h"
#include "indexfile/merge.h"
#include "platform/console.h"
#include "platform/inputfile.h"
#include "platform/textreader.h"
#include "print/utf8.h"
#include "print/writers.h"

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

// keep_cr: the carriage returns kept, for a reader that takes only those before a line
// feed as part of a line end.
ListFile read_list_file(const std::optional<std::string>& given, bool keep_cr = false) {
  ListFile f{given.value_or(""), std::nullopt, {}};
  if (!given) return f;
  const std::string& name = *given;
  TextReader reader;
  if (!reader.open(name)) fail("cannot open " + name);
  if (keep_cr) reader.keep_carriage_returns();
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
void refuse_output_onto(const std::vector<MergeInput>& inputs, const ListFile& terms, const std::vector<ListFile>& omits) {
  const auto out = stream_file_id(Stream::output);  // only an ordinary file can be one of them
  if (!out) return;
  for (const MergeInput& in : inputs) {
    if (in.file.id() == out) fail("standard output is the input " + in.name + ": write the index to another file");
  }
  if (terms.id == out) fail("standard output is the terms file " + terms.name + ": write the index to another file");
  for (const ListFile& omit : omits) {
    if (omit.id == out) fail("standard output is the omit file " + omit.name + ": write the index to another file");
  }
}

// A LaTeX document that cannot set an entry's character stops at it: refused before
// anything is written.
void refuse_unprintable(const std::vector<Term>& terms, const std::string& name) {
  const auto check = [&](const Term& t) {
    if (const auto cp = latex_unprintable(t.text)) {
      fail(name + ":" + std::to_string(t.line) + ": " + t.text + ": " + code_point_name(*cp) +
           " cannot be set in LaTeX with T1 and Latin Modern: write it another way, or print another format");
    }
  };
  for (const Term& main : terms) {
    check(main);
    for (const Term& sub : main.subs) check(sub);
  }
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
  if (got.files.empty()) fail("no index file given\nTry 'tqprint --help' for more information.");
  // Known before any file is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) fail("standard output is closed");
  console_binary();
  std::vector<MergeInput> inputs = open_inputs(got.files);
  std::vector<ListFile> omits;
  for (const std::string& name : got.omit) omits.push_back(read_list_file(name));
  const ListFile terms = read_list_file(got.terms, true);
  refuse_output_onto(inputs, terms, omits);
  OmittedWords omitted;
  for (const ListFile& omit : omits) omitted.add(omit.text, omit.name, program);
  const std::vector<Term> chosen = got.terms ? read_terms(terms.text, terms.name, program) : std::vector<Term>{};
  if (got.settings.format == Format::latex) refuse_unprintable(chosen, terms.name);
  for (MergeInput& in : inputs) find_runs(in, program);
  OutputJob job(program);
  const TextSink out = [&job](std::string_view text) { job.write(text); };
  try {
    if (!got.terms) {
      print_index(inputs, got.settings, omitted, out, program);
    } else {
      print_terms(inputs, chosen, terms.name, got.settings, omitted, out,
                  [](std::string_view text) { say_error(text); }, program);
    }
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
  return 0;
}

}  // namespace tq
