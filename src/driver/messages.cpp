/*
 * Holds fixed console texts and builds the version text from a program's name. The texts carry
 * their own line breaks and spacing. Tests compare a run's output with the banner exactly, so even
 * a changed space is a change of output.
 */
#include "driver/messages.h"

namespace tq {

// An end-to-end test expects a refusal's message directly after the last full stop, so a line end
// added here would show in it.
const std::string_view banner =
    "TALLYQUILL v.1.0, the Index Developer for ASCII files.\n"
    "Every word, every page, in alphabetical order.";

// Begins with a newline so that, printed after the banner, the heading gets a line of its own.
const std::string_view usage_text =
    "\n"
    "\tUsage:\n"
    "talquill c:dirsourcefi.le [c:destdir] [beg_page_no] [linesperpage]\n"
    "\n"
    "As shown above, to run this program you must type \"talquill\" followed by\n"
    "\t\t           the needed arguments.\n"
    "The FIRST argument (sourcefile) is REQUIRED. Give the drive & directory as\n"
    "                needed.  The other 3 arguments are optional.\n"
    "The SECOND argument (destdir) can be used to designate the destination drive\n"
    " & directory for where you want the output files created by this program.\n"
    "If you give another filename here, it will be ignored.  If this argument is\n"
    " NOT given or a slash (/) is used in its place the drive & directory of the\n"
    "sourcefile will be used.  The slash may be typed to indicate that you want\n"
    "                to use the default settings for the argument.\n"
    "The THIRD argument can be used to set the beginning page number.  The\n"
    "default is 1 and can be replaced with any number you want or the slash (/)\n"
    "  for the default of 1.  See the manual file on this disk for more detail.\n"
    "The FOURTH argument can be used to designate the number of lines per page\n"
    " so that TALLYQUILL can calculate when the next page number should occur.\n"
    "   This argument should only be given if your texts do not use ASCII 12\n"
    "                            for new page breaks.\n";

std::string version_text(std::string_view program) {
  // TALQUILL_VERSION must be a string literal, as it is joined to its neighbours at compile time;
  // the name is put in front at run time, so "tqmerge" gives a text beginning "tqmerge
  // (TALLYQUILL)".
  return std::string(program) +
         " (TALLYQUILL) " TALQUILL_VERSION "\n"
         "Copyright (C) 2026 The TALLYQUILL developers.\n"
         "License Expat: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace tq
