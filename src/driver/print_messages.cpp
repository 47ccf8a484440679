/*
 * Holds the fixed texts that print_command hands to print_job when the arguments ask for the usage
 * or the help instead of an index. The header has to be included here: a const at namespace scope
 * is private to its source file unless an extern declaration comes first, and the command would
 * not link. Both are views of string literals, which last as long as the program, so nothing owns
 * or frees them.
 */
#include "driver/print_messages.h"

namespace tq {

// The default Action of PrintArgs leads here. Options without an index file get a failure through
// usage_error instead.
const std::string_view print_usage_text =
    "Usage: tqprint [OPTION]... INDEX.tql... > INDEX.txt\n"
    "Prints index files made by talquill as the index of a book.\n"
    "Try 'tqprint --help' for more information.\n";

// The dashes are given as UTF-8 bytes, and a literal is split where a digit follows one: a hex
// escape takes in every hex digit after it, so \x93 and 5 written together would be read as \x935,
// too large for a char. Judge the columns by the printed text, where the three escapes are one
// character. The defaults named here are plain words, so a changed default in the settings needs a
// change here too.
const std::string_view print_help_text =
    "Usage: tqprint [OPTION]... INDEX.tql... > INDEX.txt\n"
    "Prints index files made by talquill (several are merged, as tqmerge merges them)\n"
    "as the index of a book on standard output: letter groups of entries in small\n"
    "letters, each with its pages, runs of pages as ranges (keeper, 1, 3\xe2\x80\x93" "5, 9).\n"
    "\n"
    "      --format=NAME     text (default), markdown, html, latex, docbook, troff\n"
    "      --standalone      html and latex: a whole page or document, not a part\n"
    "      --ranges=N        a run of N pages or more is a range (default 3; 0: none)\n"
    "      --range-style=S   expanded (321\xe2\x80\x93" "328, the default), chicago (321\xe2\x80\x93" "28),\n"
    "                        minimal (321\xe2\x80\x93" "8)\n"
    "      --case=CASE       the index's words in lower (default), capital or upper\n"
    "      --no-headings     no letter headings: the entries in one list\n"
    "      --terms=FILE      print the entries of FILE, the writer's own choice\n"
    "      --omit=FILE       leave out the words of FILE (letters A to Z, any case;\n"
    "                        talquill's omit file serves as it is)\n"
    "      --fold            plural and possessive forms (KEEPERS, FLIES, BOXES)\n"
    "                        printed under their singular when both are in the index\n"
    "      --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "A terms file holds an entry a line, in UTF-8:\n"
    "  ledger                          a word of the index on its own\n"
    "  Ships and boats: SHIP BOAT      the pages of all the words after the colon\n"
    "    lifeboats: LIFEBOAT           indented: a sub-entry of the entry above,\n"
    "      rowing: OAR                 and deeper, one of its own (three levels)\n"
    "  Vessels; see Ships and boats    cross-references: see, see also\n"
    "  Oars; see Ships and boats, lifeboats   to a sub-entry\n"
    "The manual page tqprint(1) has the whole syntax and the order of the entries.\n"
    "\n"
    "Exit status: 0 when the index is written (a term that prints nothing is reported\n"
    "on standard error and left out); 1 when an input cannot be read or holds a line\n"
    "that is not an index line, lines of the terms or omit file cannot be read (the\n"
    "message names the file and every such line), nothing is left to print, an\n"
    "option is wrong, or standard output is one of the files or cannot be written.\n";

}  // namespace tq
