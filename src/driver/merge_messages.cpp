/*
 * Holds the two texts that merge_command hands to print_job, which writes them to standard output
 * as they stand and gives status 0 when that works.
 */
#include "driver/merge_messages.h"

namespace tq {

// Given when no file is named, as with no arguments or "--" alone. Its first line also opens the
// help text, so a change to it belongs in both.
const std::string_view merge_usage_text =
    "Usage: tqmerge INDEX.tql... > BOOK.tql\n"
    "Merges index files made by talquill into one index on standard output.\n"
    "Try 'tqmerge --help' for more information.\n";

// The promises made here are kept elsewhere: the cut back to the old length in OutputJob, the
// refusal of an input as output in refuse_output_onto. A change to either must be matched in this
// text.
const std::string_view merge_help_text =
    "Usage: tqmerge INDEX.tql... > BOOK.tql\n"
    "Merges index files made by talquill into one index, written to standard output\n"
    "in the format talquill writes: one line for every distinct word, in alphabetical\n"
    "order, with every page of every input once, in ascending order.\n"
    "\n"
    "To index a text too long for one run, split it at page boundaries, index each\n"
    "part with the number of its first page (talquill part2.txt idx/ 41), and merge\n"
    "the parts' index files: the result is the index one run over the whole text\n"
    "gives. An index file that several runs have appended to counts as all of them.\n"
    "The inputs are never changed; standard output must not be one of them.\n"
    "The manual page tqmerge(1) shows how to split a book at its form feeds.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 when the index is written; 1 when an input cannot be read or holds\n"
    "a line that is not an index line (the message names its file, line and column),\n"
    "an input changed while it was read or holds more runs than the merge can hold,\n"
    "or standard output is one of the inputs or cannot be written. A file on standard\n"
    "output is then left as it was before the run.\n";

}  // namespace tq
