#include "driver/book_command.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "book/bookrun.h"
#include "book/sizes.h"
#include "common/failure.h"
#include "driver/book_messages.h"
#include "driver/guarded_main.h"
#include "driver/job_output.h"
#include "driver/list_file.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/process.h"
#include "platform/sourcefile.h"
#include "platform/textreader.h"
#include "platform/workdir.h"
#include "words/latin.h"
#include "words/omitlist.h"

namespace tq {

namespace {

constexpr int status_failed = 1;

constexpr std::string_view program = "tqbook";

[[noreturn]] void fail(const std::string& message) { throw Failure(message, status_failed); }

// ---- The files. ----

struct Files {
  std::string output;  // "" for standard output
  std::string work_parent;
  std::string target;  // what a failed write of a working file is reported about
};

void load_articles_of(std::string_view text, const std::string& name, OmitList& list) {
  TextReader in_memory(text);
  const OmitFault fault = read_articles(list, in_memory);
  switch (fault.kind) {
    case OmitFault::Kind::none:
    case OmitFault::Kind::read_error: return;  // not of text in memory
    case OmitFault::Kind::long_word: fail(name + " does not fit: a word longer than 10 letters: " + fault.word);
    case OmitFault::Kind::too_many:
      fail(name + " does not fit: " + std::to_string(fault.entries) + " words, only 125 fit");
  }
}

// The omit list's words, and the entries of the user's file that match no word. The
// list built in is one a terminal is told of.
void load_omit(const BookArgs& got, const ListFile& file, OmitList& list) {
  load_articles_of(file.text, file.name, list);
  if (file.built_in) {
    if (!got.quiet && stream_is_terminal(Stream::error)) {
      say_message(program, std::string("no ") + omit_file_name +
                               " in the current directory: the words of the built-in omit list are left out "
                               "(--omit FILE names another)");
    }
    return;
  }
  for (const DeadEntry& d : dead_entries(file.text)) {
    say_message(program, file.name + ":" + std::to_string(d.line) + ": '" + d.entry +
                             "' omits nothing: only a word of capitals A to Z matches");
  }
}

// The index is refused onto the source or the omit file, under any name: it would
// replace it.
void refuse_own_input(const std::string& shown, const std::optional<FileId>& out, const std::string& source,
                      const std::optional<FileId>& source_id, const std::string& omit,
                      const std::optional<FileId>& omit_id) {
  if (!out) return;
  if (out == source_id) fail(shown + " is the source " + source + ": write the index to another file");
  if (out == omit_id) fail(shown + " is the omit file " + omit + ": write the index to another file");
}

Files check_output(const BookArgs& got, bool output_open, const SourceFile& source, const ListFile& omit_file) {
  const std::string& source_name = got.operands[0];
  const std::string& omit = omit_file.name;
  const std::optional<FileId>& omit_id = omit_file.id;
  Files f;
  if (got.output == "-") {
    if (!output_open) fail("standard output is closed");
    refuse_own_input("standard output", stream_file_id(Stream::output), source_name, source.id(), omit, omit_id);
    f.work_parent = temp_directory();
    f.target = "the working files in " + f.work_parent;
    return f;
  }
  // Beside a pipe or a device (/dev/stdin) an index would land in a system directory.
  if (got.output.empty() && (!source.size() || path_kind(source_name) != PathKind::ordinary)) {
    fail("cannot put an index beside " + source_name +
         ": it is not an ordinary file; name the index with -o FILE, or -o - for standard output");
  }
  f.output = got.output.empty() ? index_beside(source_name) : got.output;
  switch (path_kind(f.output)) {
    case PathKind::missing: break;
    case PathKind::ordinary:
      refuse_own_input(f.output, file_id(f.output), source_name, source.id(), omit, omit_id);
      // A rename would replace an index its owner made read-only: as a write, refused.
      if (!may_write(f.output)) fail("cannot write " + f.output + ": Permission denied");
      break;
    case PathKind::link: fail("cannot write " + f.output + ": it is a link; name the file itself");
    case PathKind::other: fail("cannot write " + f.output + ": it is not an ordinary file");
  }
  f.work_parent = directory_of(f.output);
  f.target = f.output;
  return f;
}

// The index on standard output, as tqmerge's and tqprint's: a failure once it has begun
// cuts a file back to what it held before.
void print_index(const std::vector<Stretch>& index, const Files& f) {
  console_binary();
  OutputJob job(program);
  try {
    copy_stretches(index, f.target, [&job](std::string_view bytes) { job.write(bytes); });
  } catch (const Failure& e) {
    throw job.taken_back(e);
  }
  job.finish();
}

// The index written whole, then committed: from then on the run's status is 0 whatever
// interrupts it, as the index it reports is the one that stands.
void write_index(const std::vector<Stretch>& index, const Files& f, unsigned jobs, const WorkDir& dir,
                 InterruptGuard& guard) {
  if (f.output.empty()) {
    print_index(index, f);
    guard.commit([] { return true; });
    return;
  }
  // Made whole beside the old index, then put in its place in one step.
  const std::string fresh = dir.file("index.tql");
  write_stretches(index, fresh, f.output, f.target, jobs);
  std::string reason;
  if (!guard.commit([&] { return replace_file(fresh, f.output, reason); })) {
    fail("cannot write " + f.output + ": " + reason);
  }
}

// ---- The pages. ----

// An index line holds a page in four characters: from -999 to 9999. Past them a page
// would show as **** or wrap round to another, an index wrong with no word said.
constexpr std::int64_t lowest_page = -999;
constexpr std::int64_t highest_page = 9999;

// The arguments that set the pages, as given, for a message that asks to check them.
std::string page_args_shown(const BookArgs& got) {
  const std::string first = got.operands.size() < 2 ? "1, the default" : got.operands[1];
  if (!got.lines_per_page) return "check FIRST_PAGE (" + first + ")";
  return "check FIRST_PAGE (" + first + ") and LINES_PER_PAGE (" + got.operands[2] + ")";
}

RunSettings page_settings(const BookArgs& got) {
  if (got.first_page < lowest_page || got.first_page > highest_page) {
    fail("the first page, " + std::to_string(got.first_page) + ", is not from " + std::to_string(lowest_page) +
         " to " + std::to_string(highest_page) + ", the pages an index shows: check FIRST_PAGE");
  }
  RunSettings s;
  s.pageno = static_cast<std::uint16_t>(got.first_page);
  s.lines_flag = got.lines_per_page.has_value();
  if (s.lines_flag) s.linesperpage = static_cast<std::int16_t>(*got.lines_per_page);
  return s;
}

// As the text is read, before anything is written: a page the index cannot show stops
// the run. A page just begun is not counted yet: at the very end of the text it holds
// no word and is none.
void check_last_page(const BookArgs& got, const TextPlace& end) {
  const std::uint64_t pages = end.pages - (end.page_just_begun && end.pages > 1 ? 1 : 0);
  const std::int64_t last = got.first_page + static_cast<std::int64_t>(pages) - 1;
  if (last <= highest_page) return;
  fail(got.operands[0] + " reaches page " + std::to_string(last) + ", past " + std::to_string(highest_page) +
       ", the last page an index shows: " + page_args_shown(got));
}

// A text that runs on for pages with no form feed has every word on page 1: likely a
// text whose pages were meant to be counted by lines.
void warn_of_one_page(const BookArgs& got, const TextPlace& end) {
  if (got.lines_per_page || end.pages > 1 || end.lines < lines_noted) return;
  const std::string& name = got.operands[0];
  const std::string first = std::to_string(got.first_page);
  say_message(program, "warning: " + name + " has no form feeds: every word is on page " + first +
                           "; to count its pages by lines, give LINES_PER_PAGE (tqbook " + name + " " + first +
                           " 50)");
}

// Before any thread: the ones made after it leave the interrupts to it.
void start_guard(std::optional<InterruptGuard>& guard) {
  try {
    guard.emplace();
  } catch (const std::system_error& e) {
    fail(std::string("cannot start a thread: ") + e.what());
  }
}

// The run's working directory, made under the guard: an interrupt removes it.
void make_work_dir(WorkDir& dir, InterruptGuard& guard, const Files& f) {
  guard.protect([&] { return dir.make(f.work_parent) ? dir.path() : std::string(); });
  if (!dir.path().empty()) return;
  fail(f.output.empty() ? "cannot make a working directory in " + f.work_parent + ": " + dir.reason()
                        : "cannot write " + f.output + ": " + dir.reason());
}

int index_the_book(const BookArgs& got, bool output_open) {
  const std::string& source_name = got.operands[0];
  const RunSettings s = page_settings(got);
  const ListFile omit_file = read_omit_file(got.omit);
  OmitList omit;
  load_omit(got, omit_file, omit);
  SourceFile source;
  if (!source.open(source_name)) fail("cannot open " + source_name + ": " + source.reason());
  const Files f = check_output(got, output_open, source, omit_file);

  std::optional<InterruptGuard> guard;
  start_guard(guard);
  WorkDir dir;
  make_work_dir(dir, *guard, f);
  Progress progress(!got.quiet && stream_is_terminal(Stream::error), source_name, source.size());
  TextPlace end;
  BookJob job;
  job.source = &source;
  job.source_name = source_name;
  job.settings = s;
  job.omit = &omit;
  job.jobs = got.jobs > 0 ? got.jobs : std::min(processor_count(), max_jobs);
  job.dir = &dir;
  job.target = f.target;
  job.progress = [&](const TextPlace& place, bool read_all) {
    progress.show(place, read_all);
    check_last_page(got, place);
    if (read_all) end = place;
  };
  const std::vector<Stretch> index = index_book(job);
  warn_of_one_page(got, end);
  write_index(index, f, job.jobs, dir, *guard);
  source.close();  // its descriptor is one the removal may need, when they are few
  dir.remove();
  guard->release();
  if (end.latin.cut_words > 0) say_message(program, cut_words_warning(source_name, end.latin.cut_words));
  return 0;
}

}  // namespace

int book_command(const std::vector<std::string>& args, bool output_open) {
  const BookArgs got = read_book_args(args);
  switch (got.action) {
    case BookArgs::Action::usage: return print_job(book_usage_text);
    case BookArgs::Action::help: return print_job(book_help_text);
    case BookArgs::Action::version: return print_job(version_text(program));
    case BookArgs::Action::bad: fail(usage_error(program, got.bad));
    case BookArgs::Action::index: break;
  }
  return index_the_book(got, output_open);
}

}  // namespace tq
