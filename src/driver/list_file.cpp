/*
 * Gathers a list chunk by chunk into one string, beside the name and id of the file it came from;
 * read_omit_file picks the source and leaves the reading to read_list_file.
 */
#include "driver/list_file.h"

#include "common/failure.h"
#include "platform/files.h"
#include "platform/textreader.h"
#include "words/default_omit.h"
#include "words/omitlist.h"

namespace tq {

namespace {

[[noreturn]] void fail(const std::string& message) { throw Failure(message, 1); }

}  // namespace

ListFile read_list_file(const std::optional<std::string>& given, bool keep_cr) {
  ListFile f{given.value_or(""), std::nullopt, {}, false};
  if (!given) return f;
  const std::string& name = *given;
  TextReader reader;
  if (!reader.open(name)) fail("cannot open " + name + ": " + reader.reason());
  if (keep_cr) reader.keep_carriage_returns();
  f.id = reader.file_id();
  for (std::string_view chunk; !(chunk = reader.chunk()).empty();) f.text += chunk;
  // An empty chunk ends the loop at the end of the file and after a failure alike, so the reader
  // is asked which it was.
  if (reader.failed()) fail("cannot read " + name + ": " + reader.reason());
  return f;
}

ListFile read_omit_file(const std::optional<std::string>& given) {
  if (given) return read_list_file(given);
  // Only a missing file leads to the built-in list: one that is there but cannot be opened ends
  // the run.
  if (path_kind(omit_file_name) != PathKind::missing) return read_list_file(std::string(omit_file_name));
  return {.name = "the built-in omit list", .id = std::nullopt, .text = std::string(default_omit_text()), .built_in = true};
}

}  // namespace tq
