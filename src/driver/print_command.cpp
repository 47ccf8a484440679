#include "driver/print_command.h"

#include "common/failure.h"
#include "driver/job_output.h"
#include "driver/guarded_main.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/print_messages.h"
#include "indexfile/merge.h"
#include "platform/console.h"
#include "platform/textreader.h"
#include "print/utf8.h"
#include "print/writers.h"

namespace tq {

namespace {

constexpr int status_failed = 1;
constexpr std::string_view program = "tqprint";

[[noreturn]] void fail(const std::string& message) { throw Failure(message, status_failed); }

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
  if (!reader.open(name)) fail("cannot open " + name + ": " + reader.reason());
  if (keep_cr) reader.keep_carriage_returns();
  f.id = reader.file_id();
  for (std::string_view chunk; !(chunk = reader.chunk()).empty();) f.text += chunk;
  if (reader.failed()) fail("cannot read " + name + ": " + reader.reason());
  return f;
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
  if (got.files.empty()) fail(usage_error(program, "no index file given"));
  // Known before any file is opened: a closed standard output would otherwise be taken
  // by the first of them.
  if (!stream_open(Stream::output)) fail("standard output is closed");
  console_binary();
  std::vector<MergeInput> inputs = open_inputs(got.files);
  std::vector<ListFile> omits;
  for (const std::string& name : got.omit) omits.push_back(read_list_file(name));
  const ListFile terms = read_list_file(got.terms, true);
  for (const MergeInput& in : inputs) refuse_output_onto(in.file.id(), "the input", in.name);
  refuse_output_onto(terms.id, "the terms file", terms.name);
  for (const ListFile& omit : omits) refuse_output_onto(omit.id, "the omit file", omit.name);
  const TextSink say = [](std::string_view sentence) { say_message(program, sentence); };
  OmittedWords omitted;
  for (const ListFile& omit : omits) omitted.add(omit.text, omit.name, say);
  const std::vector<Term> chosen = got.terms ? read_terms(terms.text, terms.name, say) : std::vector<Term>{};
  if (got.settings.format == Format::latex) refuse_unprintable(chosen, terms.name);
  for (MergeInput& in : inputs) find_runs(in);
  OutputJob job(program);
  const TextSink out = [&job](std::string_view text) { job.write(text); };
  try {
    if (!got.terms) {
      print_index(inputs, got.settings, omitted, out);
    } else {
      print_terms(inputs, chosen, terms.name, got.settings, omitted, out, say);
    }
  } catch (const Failure& f) {
    throw job.taken_back(f);
  }
  job.finish();
  return 0;
}

}  // namespace tq
