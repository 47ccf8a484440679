#pragma once
// A small book of our own for the tests of the printed index: eight pages of a
// lighthouse keeper's night, with plural and possessive forms, a word between a word and
// its plural (KEEPERAGE), and a terms file that chooses and spells its entries at three
// levels.
#include <string>

#include "testing/booktext.h"
#include "testing/merging.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq::testing {

inline const Pages lighthouse_pages = {
    "The keeper climbed to the lamp with his ledger.\n",
    "The keeper's lantern was lit; a fly circled the glass.\n",
    "Flies crept on the glasses, and the keeperage passed on.\n",
    "A box of wicks, two boxes of oil, the ledger open.\n",
    "Ships passed the harbour while the keepers counted.\n",
    "Storms came; the lantern held, and one ship stood off.\n",
    "The lantern burned; the ledger was full of ships.\n",
    "At dawn the keeper closed his ledger.\n",
};

// Words for --omit, in the forms users write them.
inline const std::string lighthouse_omit =
    "# small words of every page\n"
    "with his Was\n"
    "two ONE off while open full came\n";

// The entries the book's writer chose; the line numbers matter to the messages.
inline const std::string lighthouse_terms =
    "# The index of the night, as its writer chose it\n"    // 1
    "keeper\n"                                               // 2
    "ledger\n"                                               // 3
    "Lanterns & lamps: LANTERN LAMP\n"                       // 4
    "  wicks and oil: WICKS OIL\n"                           // 5
    "Glass: GLASS\n"                                         // 6
    "  broken; see also Lanterns & lamps\n"                  // 7
    "Ships at sea: SHIP SHIPS HARBOUR\n"                     // 8
    "  storms: STORMS STORM\n"                               // 9
    "Vessels; see ships at sea\n"                            // 10
    "Beacons; see Lighthouses\n"                             // 11
    "Fog: FOG\n"                                             // 12
    "Caf\xc3\xa9 society: CIRCLED\n"                         // 13
    "\xc3\x89" "clairs: CREPT\n"                             // 14
    // Characters that a format treats specially, in entries short enough for a line.
    ".503 \\\\ <b> &amp\\; \"50%\" {x}: DAWN\n"                // 15
    "$5_^~| --a-- ``b'' \\#1\\:\\;: COUNTED\n"                // 16
    "'Tis the season: CLOSED\n"                              // 17
    "\xc3\x85ngstr\xc3\xb6m: LIT\n"                          // 18
    "\xc5\x92uvres: HELD\n"                                  // 19
    "Stra\xc3\x9f" "e: STOOD\n"                              // 20
    "Box: BOX\n"                                             // 21
    "Boxes: BOXES\n"                                         // 22
    "fly\n"                                                  // 23
    "Glasses: GLASSES\n"                                     // 24
    // Three levels under an entry with no pages of its own, a reference to a sub-entry.
    "Night watch:\n"                                         // 25
    "  lamp: LAMP LANTERN\n"                                 // 26
    "    lit: LIT\n"                                         // 27
    "    by the ledger: LEDGER\n"                            // 28
    "  in the log: LEDGER\n"                                 // 29
    "Watch; see Night watch, lamp\n";                        // 30

// The book indexed by talquill (with the tests' omit file) into idx/book.tql.
inline std::string index_lighthouse(const Sandbox& box) {
  write_omit(box);
  return index_text(box, "book.txt", join_pages(lighthouse_pages, 0, lighthouse_pages.size()), "idx/", 1);
}

}  // namespace tq::testing
