/*
 * Holds tqbook's usage and help texts and draws its one-line progress display on standard error.
 * As the text is read, show() decides whether a redraw is due, works out the percentage and has
 * progress_line() build the line. An open-line flag links show() with end_line(), which finishes
 * the line once, however often it is called.
 */
#include "driver/book_messages.h"

#include <algorithm>

#include "platform/console.h"

namespace tq {

// The synopsis line also opens the help text below, so a change to the arguments belongs in both.
const std::string_view book_usage_text =
    "Usage: tqbook [OPTION]... BOOK.TXT [FIRST_PAGE [LINES_PER_PAGE]]\n"
    "Indexes a whole book, of any length, into BOOK.tql beside it.\n"
    "Try 'tqbook --help' for more information.\n";

const std::string_view book_help_text =
    "Usage: tqbook [OPTION]... BOOK.TXT [FIRST_PAGE [LINES_PER_PAGE]]\n"
    "Indexes a whole book, of any length, on all processors, and writes its index\n"
    "as BOOK.tql beside it, in place of the old one.\n"
    "\n"
    "The index is the one talquill writes, for a text of any length: one line for\n"
    "every distinct word, in alphabetical order, with the pages it is on. FIRST_PAGE\n"
    "is the number of the first page (default 1), LINES_PER_PAGE a new page every\n"
    "that many lines besides the form feeds: whole numbers, and pages from -999 to\n"
    "9999, which an index shows. A source that is no ordinary file (/dev/stdin)\n"
    "needs -o.\n"
    "The words of the omit file TALQUILL.OMT in the current directory are left out,\n"
    "or without one there those of the built-in list, the sample TALQUILL.OMT.\n"
    "\n"
    "  -o, --output=FILE  write the index to FILE (- for standard output), not to\n"
    "                     BOOK.tql in the source's directory\n"
    "      --omit=FILE    the omit file, in place of TALQUILL.OMT\n"
    "  -j, --jobs=N       index with N workers (default: one for each processor)\n"
    "  -q, --quiet        show no progress, also on a terminal\n"
    "      --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "The new index is written beside the old one and takes its place only once it is\n"
    "whole: a run that fails or is interrupted leaves the old index as it was. The\n"
    "working files are in a directory of the run's own beside the index, or in\n"
    "TMPDIR for standard output, removed when the run ends.\n"
    "\n"
    "Exit status: 0 when the index is written; 1 when a file cannot be opened, read\n"
    "or written, the omit file does not fit, the output is the source or the omit\n"
    "file, a page is past what an index shows, or an argument is wrong.\n";

std::string progress_line(std::string_view source, std::uint64_t pages, std::optional<int> percent) {
  // The carriage return goes back to the line's start without erasing it, so a shorter line would
  // leave the old one's tail visible.
  std::string line = "\rtqbook: reading " + std::string(source) + ": " + std::to_string(pages) +
                     (pages == 1 ? " page" : " pages");
  if (percent) line += ", " + std::to_string(*percent) + "%";
  return line;
}

void Progress::show(const TextPlace& place, bool read_all) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first line, one after end_line() and the final one skip the 100 ms wait, so the finished
  // state is shown even right after another update.
  if (!read_all && open_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::optional<int> percent;
  if (size_) {
    // An empty text counts as one byte, which avoids dividing by zero.
    const std::uint64_t size = std::max<std::uint64_t>(*size_, 1);
    // Division rounds down: 1500 of 4000 bytes gives 37. The cap holds if more bytes are read than
    // the size given at the start.
    percent = read_all ? 100 : static_cast<int>(std::min<std::uint64_t>(100, place.bytes * 100 / size));
  }
  say_to(Stream::error, progress_line(source_, place.pages, percent));
  open_ = true;
  if (read_all) end_line();
}

void Progress::end_line() {
  // The destructor's call after a finished read adds no second newline, and a hidden progress
  // never opens a line.
  if (open_) say_to(Stream::error, "\n");
  open_ = false;
}

}  // namespace tq
