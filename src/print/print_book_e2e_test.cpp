// A small book of our own printed through the real binaries: talquill's index of it,
// then tqprint with the writer's terms, an omit list and the folding of plural forms.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/lighthouse.h"
#include "testing/lines.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::run_tqprint;
using testing::Sandbox;

const std::string terms_index =
    "#\n"
    ".503 \\ <b> &amp; \"50%\" {x}, 8\n"
    "$5_^~| --a-- ``b'' #1:;, 5\n"
    "\n"
    "A\n"
    "\xc3\x85ngstr\xc3\xb6m, 2\n"
    "\n"
    "B\n"
    "Box, 4\n"
    "Boxes, 4\n"
    "\n"
    "C\n"
    "Caf\xc3\xa9 society, 2\n"
    "\n"
    "E\n"
    "\xc3\x89" "clairs, 3\n"
    "\n"
    "F\n"
    "fly, FLY\n"
    "\n"
    "G\n"
    "Glass, 2\n"
    "  broken. See also Lanterns & lamps\n"
    "Glasses, 3\n"
    "\n"
    "K\n"
    "keeper, KEEPER\n"
    "\n"
    "L\n"
    "Lanterns & lamps, 1, 2, 6, 7\n"
    "ledger, 1, 4, 7, 8\n"
    "\n"
    "N\n"
    "Night watch\n"
    "  lamp, 1, 2, 6, 7\n"
    "    lit, 2\n"
    "    by the ledger, 1, 7\n"
    "  in the log, 1, 4, 7, 8\n"
    "\n"
    "O\n"
    "\xc5\x92uvres, 6\n"
    "\n"
    "S\n"
    "Ships at sea, 5\xe2\x80\x93" "7\n"
    "  storms, 6\n"
    "Stra\xc3\x9f" "e, 6\n"
    "\n"
    "T\n"
    "'Tis the season, 8\n"
    "\n"
    "V\n"
    "Vessels. See Ships at sea\n"
    "\n"
    "W\n"
    "Watch. See Night watch, lamp\n";

const std::string terms_reports =
    "tqprint: terms.txt:5: Lanterns & lamps, wicks and oil: none of its pages is also a page of Lanterns & lamps\n"
    "tqprint: terms.txt:5: Lanterns & lamps, wicks and oil: nothing to print; left out\n"
    "tqprint: terms.txt:9: Ships at sea, storms: STORM is not in the index\n"
    "tqprint: terms.txt:11: Beacons: see Lighthouses: there is no such entry; left out\n"
    "tqprint: terms.txt:11: Beacons: nothing to print; left out\n"
    "tqprint: terms.txt:12: Fog: FOG is not in the index\n"
    "tqprint: terms.txt:12: Fog: nothing to print; left out\n";

std::string with(std::string text, const std::string& mark, const std::string& pages) {
  text.replace(text.find(mark), mark.size(), pages);
  return text;
}

// A word on its own takes its plural and possessive forms with --fold; words named
// after a colon are taken as they are, so Glass and Glasses stay two entries.
TEST(PrintBookE2E, TheWritersTerms) {
  Sandbox box;
  const std::string index = testing::index_lighthouse(box);
  box.write("terms.txt", testing::lighthouse_terms);
  struct Case {
    std::vector<std::string> options;
    std::string keeper, fly;
  };
  for (const Case& c : {Case{{}, "1, 8", "2"}, Case{{"--fold"}, "1, 2, 5, 8", "2, 3"}}) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--terms", "terms.txt", index});
    const auto before = box.files();
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, with(with(terms_index, "KEEPER", c.keeper), "FLY", c.fly)) << r.out;
    EXPECT_EQ(r.err, terms_reports);
    EXPECT_EQ(box.files(), before);
  }
}

const std::string omitted_index =
    "B\nbox, 4\nboxes, 4\nburned, 7\n\n"
    "C\ncircled, 2\nclimbed, 1\nclosed, 8\ncounted, 5\ncrept, 3\n\n"
    "D\ndawn, 8\n\n"
    "F\nflies, 3\nfly, 2\n\n"
    "G\nglass, 2\nglasses, 3\n\n"
    "H\nharbour, 5\nheld, 6\n\n"
    "K\nkeeper, 1, 8\nkeeperage, 3\nkeepers, 2, 5\n\n"
    "L\nlamp, 1\nlantern, 2, 6, 7\nledger, 1, 4, 7, 8\nlit, 2\n\n"
    "O\noil, 4\n\n"
    "P\npassed, 3, 5\n\n"
    "S\nship, 6\nships, 5, 7\nstood, 6\nstorms, 6\n\n"
    "W\nwicks, 4\n";

// The forms folded under their singulars: KEEPERS past KEEPERAGE, FLIES before FLY.
const std::string folded_index =
    "B\nBox, 4\nBurned, 7\n\n"
    "C\nCircled, 2\nClimbed, 1\nClosed, 8\nCounted, 5\nCrept, 3\n\n"
    "D\nDawn, 8\n\n"
    "F\nFly, 2\xe2\x80\x93" "3\n\n"
    "G\nGlass, 2\xe2\x80\x93" "3\n\n"
    "H\nHarbour, 5\nHeld, 6\n\n"
    "K\nKeeper, 1\xe2\x80\x93" "2, 5, 8\nKeeperage, 3\n\n"
    "L\nLamp, 1\nLantern, 2, 6\xe2\x80\x93" "7\nLedger, 1, 4, 7\xe2\x80\x93" "8\nLit, 2\n\n"
    "O\nOil, 4\n\n"
    "P\nPassed, 3, 5\n\n"
    "S\nShip, 5\xe2\x80\x93" "7\nStood, 6\nStorms, 6\n\n"
    "W\nWicks, 4\n";

TEST(PrintBookE2E, OmittedAndFoldedWords) {
  Sandbox box;
  const std::string index = testing::index_lighthouse(box);
  box.write("omit.txt", testing::lighthouse_omit);
  // talquill's own omit file serves too: words separated by blanks and line ends.
  box.write("TALQUILL.OMT", "WITH HIS WAS TWO\r\nONE OFF WHILE OPEN FULL CAME\r\n");
  for (const char* omit : {"omit.txt", "TALQUILL.OMT"}) {
    const auto r = run_tqprint(box, {"--omit", omit, index});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, omitted_index) << omit;
  }
  const auto r = run_tqprint(box, {"--fold", "--ranges=2", "--case", "capital", "--omit=omit.txt", index});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, folded_index);
  // An omitted singular is not in the index: its plural is printed on its own. Every
  // --omit counts.
  box.write("glass.txt", "GLASS\n");
  const auto apart = run_tqprint(box, {"--fold", "--omit=omit.txt", "--omit", "glass.txt", index});
  EXPECT_NE(apart.out.find("\nG\nglasses, 3\n\nH\n"), std::string::npos) << apart.out;
}

// The printed entries as an index file: each entry's word with the pages printed, which
// must all be listed (--ranges 0) in capitals without headings.
std::string as_index_file(const std::string& printed) {
  std::string out;
  for (const std::string& line : testing::text_lines(printed)) {
    const std::size_t comma = line.find(", ");
    std::string more;
    std::vector<int> pages;
    for (std::size_t at = comma; at != std::string::npos;) {
      const std::size_t next = line.find(", ", at + 2);
      pages.push_back(std::stoi(line.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2)));
      at = next;
    }
    for (std::size_t i = 1; i < pages.size(); ++i) more += ',' + std::to_string(pages[i]);
    out += testing::index_line(line.substr(0, comma), pages.front(), more);
  }
  return out;
}

// The singulars that --fold tries, as its documentation states them.
std::vector<std::string> singulars_of(const std::string& w) {
  std::vector<std::string> out;
  const auto ends = [&](const std::string& e) { return w.size() > e.size() && w.ends_with(e); };
  if (ends("S") && w[w.size() - 2] != 'S') out.push_back(w.substr(0, w.size() - 1));
  if (ends("ES")) {
    const std::string s = w.substr(0, w.size() - 2);
    for (const char* e : {"S", "X", "Z", "CH", "SH", "O"}) {
      if (s.size() > std::string(e).size() && s.ends_with(e)) {
        out.push_back(s);
        break;
      }
    }
  }
  if (ends("IES") && w.size() >= 4 && std::string("AEIOU").find(w[w.size() - 4]) == std::string::npos) {
    out.push_back(w.substr(0, w.size() - 3) + "Y");
  }
  return out;
}

// Folding as defined, over a whole index held in memory: the twin of the program's
// folding, which looks words up in the files instead.
std::map<std::string, std::set<int>> folded(const std::map<std::string, std::set<int>>& index) {
  std::map<std::string, std::string> target;  // a word's singular, "" for itself; filled shortest first
  std::vector<std::string> by_length;
  for (const auto& [w, pages] : index) by_length.push_back(w);
  std::stable_sort(by_length.begin(), by_length.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  for (const std::string& w : by_length) {
    target[w] = "";
    for (const std::string& s : singulars_of(w)) {
      if (index.contains(s) && target.at(s).empty()) {
        target[w] = s;
        break;
      }
    }
  }
  std::map<std::string, std::set<int>> out;
  for (const auto& [w, pages] : index) {
    const std::string& head = target.at(w).empty() ? w : target.at(w);
    out[head].insert(pages.begin(), pages.end());
  }
  return out;
}

std::string printed_as_listed(const std::map<std::string, std::set<int>>& index) {
  std::string out;
  for (const auto& [w, pages] : index) {
    out += w;
    for (const int p : pages) {
      out += ", ";
      out += std::to_string(p);
    }
    out += "\n";
  }
  return out;
}

// Random indexes of words that are each other's forms, in several files of several runs:
// the folded index is what the definition gives, and folding it again changes nothing.
TEST(PrintBookE2E, FoldingIsExactAndFoldingTwiceChangesNothing) {
  std::mt19937 rng(20261227);
  const char* stems[] = {"BIA", "BIAS", "BOX", "FL", "FLY", "GLAS", "GLASS", "HERO", "KEEPER", "PAS", "PASS", "TIE"};
  const char* ends[] = {"", "S", "ES", "IES", "AGE", "E", "SES", "ESS"};
  for (int round = 0; round < 8; ++round) {
    std::map<std::string, std::set<int>> index;
    for (const char* stem : stems) {
      for (const char* end : ends) {
        const std::string w = std::string(stem) + end;
        if (w.size() < 3 || rng() % 2) continue;
        for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n) {
          index[w].insert(std::uniform_int_distribution<int>(1, 40)(rng));
        }
      }
    }
    if (index.empty()) continue;
    Sandbox box;
    // Each word's pages shared among the runs of three files.
    std::vector<std::string> files(3);
    for (const auto& [w, pages] : index) {
      for (const int p : pages) files[rng() % 3] += testing::index_line(w, p);
    }
    std::vector<std::string> args = {"--fold", "--ranges", "0", "--case", "upper", "--no-headings"};
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string name = "part";
      name += std::to_string(i) + ".tql";
      box.write(name, files[i]);
      if (!files[i].empty()) args.push_back(name);
    }
    const auto once = run_tqprint(box, args);
    ASSERT_EQ(once.status, 0) << once.err;
    EXPECT_EQ(once.out, printed_as_listed(folded(index))) << "round " << round;
    box.write("folded.tql", as_index_file(once.out));
    const auto twice = run_tqprint(box, {"--fold", "--ranges", "0", "--case", "upper", "--no-headings", "folded.tql"});
    EXPECT_EQ(twice.out, once.out) << "round " << round;
  }
}

// A book whose page 1 is the text's fifth page: its first four pages are front matter,
// i to iv with --front-matter, before the Arabic pages; from the index files or from the
// text itself alike.
TEST(PrintBookE2E, FrontMatterInRomanNumerals) {
  Sandbox box;
  testing::write_omit(box);
  const std::string index = testing::index_text(
      box, "book.txt", testing::join_pages(testing::lighthouse_pages, 0, testing::lighthouse_pages.size()), "idx/", -3);
  box.write("t.txt", "ledger\nlantern\nkeeper\n");
  const std::string roman = "K\nkeeper, i, 4\n\nL\nlantern, ii, 2, 3\nledger, i, iv, 3, 4\n";
  const std::string arabic = "K\nkeeper, 4, -3\n\nL\nlantern, 2, 3, -2\nledger, 0, 3, 4, -3\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--front-matter", "--first-page", "-3", index}, roman},
      {{"--first-page=-3", "--front-matter", "--text", "book.txt"}, roman},
      {{"--first-page", "-3", index}, arabic},
      {{"--front-matter", index}, arabic},  // a first page of 1: no front matter
  };
  for (const auto& [options, want] : cases) {
    std::vector<std::string> args = {"--terms", "t.txt"};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want) << options[0];
  }
}

}  // namespace
}  // namespace tq
