// tqprint's smaller rules through the real binary: the ends of ranges in each style, the
// plural forms that --fold joins and those it keeps apart, an index big enough that the
// lookups' caches are reused, cross-references, the standalone page's letter bar, option
// values and the omit file's comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/lines.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::run_tqprint;
using testing::Sandbox;

const std::string dash = "\xe2\x80\x93";

// The further pages of an index line for the pages after the first.
std::string further(const std::vector<int>& pages) {
  std::string out;
  for (std::size_t i = 1; i < pages.size(); ++i) {
    out += ',';
    out += std::to_string(pages[i]);
  }
  return out;
}

std::vector<int> run_of(int first, int last) {
  std::vector<int> pages;
  for (int p = first; p <= last; ++p) pages.push_back(p);
  return pages;
}

TEST(PrintRulesE2E, RangeEndsOfAnotherLength) {
  Sandbox box;
  std::vector<int> pages = run_of(1, 12);
  for (const int p : run_of(98, 103)) pages.push_back(p);
  for (const int p : run_of(999, 1002)) pages.push_back(p);
  box.write("a.tql", index_line("HARBOUR", pages.front(), further(pages)));
  const std::pair<std::string, std::string> cases[] = {
      {"expanded", "1" + dash + "12, 98" + dash + "103, 999" + dash + "1002"},
      {"chicago", "1" + dash + "12, 98" + dash + "103, 999" + dash + "1002"},
      {"minimal", "1" + dash + "12, 98" + dash + "103, 999" + dash + "1002"},
  };
  for (const auto& [style, shown] : cases) {
    const auto r = run_tqprint(box, {"--no-headings", "--range-style", style, "a.tql"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "harbour, " + shown + "\n") << style;
  }
  // Ends of the same length keep only the digits that change, in the shortest style.
  box.write("b.tql", index_line("HARBOUR", 1201, further(run_of(1201, 1205))));
  EXPECT_EQ(run_tqprint(box, {"--no-headings", "--range-style", "minimal", "b.tql"}).out, "harbour, 1201" + dash + "5\n");
}

// Pairs of words of an index, each on pages of its own, and whether --fold prints the
// second's pages under the first.
struct FoldCase {
  std::string singular, plural;
  bool joined;
};

const FoldCase fold_cases[] = {
    {"BRUSH", "BRUSHES", true},          {"CHURCH", "CHURCHES", true},
    {"BOX", "BOXES", true},              {"WALTZ", "WALTZES", true},
    {"HERO", "HEROES", true},            {"BERRY", "BERRIES", true},
    {"LANTERN", "LANTERNS", true},
    // A singular of 19 letters: its S plural is the index's whole word of 20.
    {"COUNTERREVOLUTIONAR", "COUNTERREVOLUTIONARS", true},
    // Its ES plural has 21 letters, cut to 20: no plural of it.
    {"TRANSCONTINENTALBOX", "TRANSCONTINENTALBOXE", false},
    // A vowel before the Y: the plural takes S, never IES.
    {"VALLEY", "VALLEIES", false},       {"SOLILOQUY", "SOLILOQUIES", false},
    {"DAY", "DAIES", false},
};

TEST(PrintRulesE2E, FoldJoinsThePluralFormsAndNoOthers) {
  Sandbox box;
  std::map<std::string, int> pages;  // each word on a page of its own
  for (const FoldCase& c : fold_cases) {
    pages.try_emplace(c.singular, static_cast<int>(pages.size()) * 2 + 1);
    pages.try_emplace(c.plural, static_cast<int>(pages.size()) * 2 + 1);
  }
  std::string index;
  for (const auto& [word, page] : pages) index += index_line(word, page);
  box.write("a.tql", index);
  const auto r = run_tqprint(box, {"--fold", "--no-headings", "--case", "upper", "a.tql"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const FoldCase& c : fold_cases) {
    const std::string s = std::to_string(pages[c.singular]), p = std::to_string(pages[c.plural]);
    const std::string joined = c.singular + ", " + s + ", " + p + "\n";  // the singular's page comes first
    if (c.joined) {
      EXPECT_NE(r.out.find(joined), std::string::npos) << c.plural << " under " << c.singular << "\n" << r.out;
      EXPECT_EQ(r.out.find("\n" + c.plural + ", "), std::string::npos) << c.plural;
    } else {
      EXPECT_NE(r.out.find(c.singular + ", " + s + "\n"), std::string::npos) << c.singular << "\n" << r.out;
      EXPECT_NE(r.out.find(c.plural + ", " + p + "\n"), std::string::npos) << c.plural;
    }
  }
}

// Thousands of words of one length, a third of them with an S plural and a third with an
// ES one: every lookup goes through caches far smaller than the index, so slots and
// blocks are taken again and again; each word's folding must still be its own.
TEST(PrintRulesE2E, FoldOnAnIndexMuchLargerThanItsCaches) {
  std::map<std::string, std::vector<int>> words;
  std::map<std::string, std::vector<int>> expected;  // singular -> pages after folding
  for (int i = 0; i < 6000; ++i) {
    int page = 1 + i % 4000 * 2;  // the index's pages go to 9999
    std::string stem = "Q";
    for (int n = i, k = 0; k < 5; ++k, n /= 26) stem += static_cast<char>('A' + n % 26);
    stem += i % 3 == 2 ? "X" : "T";  // seven letters: X takes ES, T takes S alone
    words[stem] = {page};
    expected[stem] = {page++};  // and its plural the next page
    if (i % 3 == 0) continue;
    const std::string plural = stem + (i % 3 == 2 ? "ES" : "S");
    words[plural] = {page};
    expected[stem].push_back(page++);
  }
  std::string index;
  for (const auto& [w, p] : words) index += index_line(w, p.front(), further(p));
  std::string want;
  for (const auto& [w, p] : expected) {
    want += w;
    for (const int n : p) {
      want += ", ";
      want += std::to_string(n);
    }
    want += '\n';
  }
  Sandbox box;
  box.write("a.tql", index);
  const auto r = run_tqprint(box, {"--fold", "--no-headings", "--case", "upper", "--ranges", "0", "a.tql"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == want) << "the folded index differs; its first " << r.out.substr(0, 300);
}

TEST(PrintRulesE2E, CrossReferencesJoinedOnceEach) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 3) + index_line("LANTERN", 1) + index_line("SHORE", 2));
  box.write("terms.txt",
            "Harbour: HARBOUR; see also Shore; see also Lantern; see also Shore\n"
            "Lantern: LANTERN\nShore: SHORE\n"
            "Quay; see Harbour; see Shore; see Harbour\n");
  const auto r = run_tqprint(box, {"--no-headings", "--terms", "terms.txt", "a.tql"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Harbour, 3. See also Lantern; Shore\n"
            "Lantern, 1\n"
            "Quay. See Harbour; Shore\n"
            "Shore, 2\n");
}

TEST(PrintRulesE2E, StandalonePageLinksOnlyToLettersItPrints) {
  Sandbox box;
  box.write("a.tql", index_line("ANCHOR", 1) + index_line("BEACON", 2) + index_line("BUOY", 3) + index_line("CAPSTAN", 4));
  box.write("omit.txt", "BEACON\nBUOY\n");
  const auto with_omit = run_tqprint(box, {"--format", "html", "--standalone", "--omit", "omit.txt", "a.tql"});
  ASSERT_EQ(with_omit.status, 0) << with_omit.err;
  EXPECT_NE(with_omit.out.find("href=\"#index-A\""), std::string::npos) << with_omit.out;
  EXPECT_NE(with_omit.out.find("href=\"#index-C\""), std::string::npos);
  EXPECT_EQ(with_omit.out.find("index-B"), std::string::npos) << "a link or heading for a letter with no entry";

  const auto plain = run_tqprint(box, {"--format", "html", "--standalone", "--no-headings", "a.tql"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("<nav"), std::string::npos) << "a letter bar without headings";
  EXPECT_NE(plain.out.find("buoy"), std::string::npos);
}

// Every character a format's readers give a meaning is escaped, and the pairs that its
// fonts would set as one glyph are kept apart.
TEST(PrintRulesE2E, EachFormatEscapesWhatItsReadersWouldTake) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 3));
  box.write("terms.txt",
            "Tilde~~strike ![link] and `code` *em* _u_ #h: HARBOUR\n"
            "Quote?` bang!` low,, angle<< >> dash-- end: HARBOUR\n"
            "Caf\xc3\xa9 \xe2\x80\x94 a>b it's \"q\" & <t>: HARBOUR\n");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"markdown",
       {"- Caf\xc3\xa9 \xe2\x80\x94 a\\>b it\\'s \\\"q\\\" \\& \\<t\\>, 3",
        "- Quote\\?\\` bang\\!\\` low\\,\\, angle\\<\\< \\>\\> dash\\-\\- end, 3",
        "- Tilde\\~\\~strike \\!\\[link\\] and \\`code\\` \\*em\\* \\_u\\_ \\#h, 3"}},
      {"latex",
       {"\\item Caf\xc3\xa9 \xe2\x80\x94 a\\textgreater{}b it's \"q\" \\& \\textless{}t\\textgreater{}, 3",
        "\\item Quote?{}` bang!{}` low,{}, angle\\textless{}\\textless{} \\textgreater{}\\textgreater{} dash-{}- end, 3",
        "\\item Tilde\\textasciitilde{}\\textasciitilde{}strike ![link] and `code` *em* \\_u\\_ \\#h, 3"}},
      {"troff", {"Caf\\[u00E9] \\[u2014] a>b it's \"q\" & <t>, 3"}},
      {"html",
       {"<li>Caf\xc3\xa9 \xe2\x80\x94 a&gt;b it&#39;s &quot;q&quot; &amp; &lt;t&gt;, 3</li>",
        "<li>Quote?` bang!` low,, angle&lt;&lt; &gt;&gt; dash-- end, 3</li>"}},
      {"docbook", {"<primaryie>Caf\xc3\xa9 \xe2\x80\x94 a&gt;b it&#39;s &quot;q&quot; &amp; &lt;t&gt;, 3</primaryie>"}},
  };
  for (const auto& [format, lines] : cases) {
    const auto r = run_tqprint(box, {"--format", format, "--no-headings", "--terms", "terms.txt", "a.tql"});
    ASSERT_EQ(r.status, 0) << format << ": " << r.err;
    const std::vector<std::string> got = testing::text_lines(r.out);
    for (const std::string& line : lines) {
      EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << format << ": no line\n" << line << "\nin\n" << r.out;
    }
  }
}

// Pages are written without the format's escaping when they are digits alone; a
// negative page and the overflow mark are escaped as any text.
TEST(PrintRulesE2E, EachFormatEscapesPagesThatAreNotDigitsAlone) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 3, ",65534,****"));  // 3, -2 and the mark
  const std::pair<const char*, const char*> cases[] = {
      {"text", "harbour, 3, -2, ****"},
      {"markdown", "- harbour, 3, \\-2, \\*\\*\\*\\*"},
      {"html", "<li>harbour, 3, -2, ****</li>"},
      {"latex", "\\item harbour, 3, -2, ****"},
      {"docbook", "<primaryie>harbour, 3, -2, ****</primaryie>"},
      {"troff", "harbour, 3, -2, ****"},
  };
  for (const auto& [format, line] : cases) {
    const auto r = run_tqprint(box, {"--format", format, "--no-headings", "a.tql"});
    ASSERT_EQ(r.status, 0) << format << ": " << r.err;
    const std::vector<std::string> got = testing::text_lines(r.out);
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << format << ": no line\n" << line << "\nin\n" << r.out;
  }
}

TEST(PrintRulesE2E, OptionValuesAreTakenWhole) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 3));
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--ranges=", "a.tql"}, "invalid argument '' for '--ranges'"},
      {{"--format=h", "a.tql"}, "invalid argument 'h' for '--format'"},
      {{"--range-style=min", "a.tql"}, "invalid argument 'min' for '--range-style'"},
      {{"--case=UPPER", "a.tql"}, "invalid argument 'UPPER' for '--case'"},
      {{"--fold=yes", "a.tql"}, "option '--fold' doesn't allow an argument"},
      {{"--format", "a.tql"}, "invalid argument 'a.tql' for '--format'"},
      {{"a.tql", "--terms"}, "option '--terms' requires an argument"},
  };
  for (const auto& [args, message] : refused) {
    const auto r = run_tqprint(box, args);
    EXPECT_EQ(r.status, 1) << args.front();
    EXPECT_EQ(r.out, "") << args.front();
    EXPECT_TRUE(r.err.starts_with("tqprint: " + message)) << args.front() << ": " << r.err;
  }
}

TEST(PrintRulesE2E, OmitFileCommentsAnywhereOnTheirLine) {
  Sandbox box;
  box.write("a.tql", index_line("HARBOUR", 3) + index_line("LANTERN", 1) + index_line("SHORE", 2));
  box.write("omit.txt", "# the words left out\n   # indented, still a comment: SHORE\nLANTERN\n");
  const auto r = run_tqprint(box, {"--no-headings", "--omit", "omit.txt", "a.tql"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "harbour, 3\nshore, 2\n");
}

}  // namespace
}  // namespace tq
