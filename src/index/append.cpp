/*
 * Turns every failing result of an OutputFile step into a thrown Failure, so a caller that gets
 * control back knows the step went through.
 */
#include "index/append.h"

#include "common/failure.h"

namespace tq {

namespace {

void check(OutputFile::Result r, const std::string& path, std::string_view lead) {
  switch (r) {
    case OutputFile::Result::ok:
      return;
    case OutputFile::Result::cannot_open:
      throw Failure(std::string(lead) + "CANNOT OPEN FILE: " + path, status_cannot_open);
    case OutputFile::Result::cannot_write:
      // Same status as a failed open; only the message tells them apart.
      throw Failure(std::string(lead) + "CANNOT WRITE FILE: " + path, status_cannot_open);
    case OutputFile::Result::too_many_files:
      throw too_many_open_files(lead);
  }
}

}  // namespace

void append_or_fail(OutputFile& file, const std::string& path, std::string_view bytes, std::string_view lead,
                    std::size_t line_chars) {
  // Only the first use picks the mode: a later call's line_chars does not reopen the file.
  if (!file.is_open()) check(file.open(path, line_chars > 0), path, lead);
  check(file.append(bytes, line_chars), path, lead);
}

// Has no is_open test, unlike close_or_fail, so flush_buckets skips unopened files itself.
void settle_or_fail(OutputFile& file, const std::string& path, std::string_view lead) {
  check(file.settle(), path, lead);
}

void close_or_fail(OutputFile& file, const std::string& path, std::string_view lead) {
  if (file.is_open()) check(file.close(), path, lead);
}

}  // namespace tq
