// The layout a reader sees, measured where it is made: chromium lays the standalone HTML
// page out in a wide and a narrow window, and a script in the page reports where each
// entry's lines begin; pdflatex sets the LaTeX index in narrow columns, and pdftotext
// reads back where its lines end. The index has three levels of entries long enough to
// run over several lines, in three letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/lines.h"
#include "testing/printed.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::RunResult;
using testing::Sandbox;

// Ten main entries a letter, each with two sub-entries and one of theirs, all on every
// odd page from 1 to 59: every entry runs over several lines of a column.
void write_long_index(const Sandbox& box) {
  std::string more;
  for (int p = 3; p < 60; p += 2) more.append(",").append(std::to_string(p));
  std::string index;
  std::string terms;
  for (const std::string head : {"LANTERN", "NIGHT", "SHIP"}) {
    for (char c = 'A'; c < 'K'; ++c) {
      const std::string word = head + c;
      index += testing::index_line(word, 1, more);
      terms += word + " entry: " + word + "\n  first sub-entry: " + word + "\n    its own: " + word +
               "\n  second sub-entry: " + word + "\n";
    }
  }
  box.write("long.tql", index);
  box.write("long.txt", terms);
}

// Reports, a line each: "em PX", then for each letter's section "section TOP-OF-H2
// BOTTOM-OF-LIST", and for each entry "entry DEPTH MAIN-LEFT FIRST-LEFT TOP TURNOVER-LEFT
// LINES": where its main entry's first line begins, where its own first line begins and
// its top, where its second line begins (or -1), and how many lines its text has.
constexpr std::string_view measure = R"(<script>
const out = [];
out.push('em ' + parseFloat(getComputedStyle(document.body).fontSize));
for (const s of document.querySelectorAll('section')) {
  const list = s.querySelector('ul.index').getBoundingClientRect();
  out.push('section ' + s.querySelector('h2').getBoundingClientRect().top + ' ' + list.bottom);
}
const lines = (li) => {
  const r = document.createRange();
  r.selectNodeContents(li.firstChild);
  const rects = [...r.getClientRects()];
  return rects.filter((x, i) => i === 0 || Math.abs(x.top - rects[i - 1].top) > 1);
};
for (const li of document.querySelectorAll('li')) {
  let depth = 0, main = li;
  for (let p = li; p; p = p.parentElement) if (p.tagName === 'LI') { depth++; main = p; }
  const own = lines(li), first = own[0];
  const turn = own.length > 1 && Math.abs(own[1].left - first.left) < 100 ? own[1].left : -1;
  out.push(['entry', depth, lines(main)[0].left, first.left, first.top, turn, own.length].join(' '));
}
const pre = document.createElement('pre');
pre.id = 'layout';
pre.textContent = out.join('\n');
document.body.append(pre);
</script>
)";

struct ShownEntry {
  int depth;
  double main_left, first_left, top, turnover_left;
  int lines;
};

struct Layout {
  double em = 0;
  std::vector<std::pair<double, double>> sections;  // the top of its heading, the bottom of its list
  std::vector<ShownEntry> entries;
};

Layout read_layout(const std::string& dom) {
  Layout l;
  const std::size_t from = dom.find("<pre id=\"layout\">");
  std::istringstream in(dom.substr(from == std::string::npos ? dom.size() : from + 17));
  for (std::string kind; in >> kind;) {
    if (kind == "em") {
      in >> l.em;
    } else if (kind == "section") {
      double top = 0, bottom = 0;
      in >> top >> bottom;
      l.sections.emplace_back(top, bottom);
    } else if (kind == "entry") {
      ShownEntry e{};
      in >> e.depth >> e.main_left >> e.first_left >> e.top >> e.turnover_left >> e.lines;
      l.entries.push_back(e);
    } else {
      break;
    }
  }
  return l;
}

Layout laid_out(const Sandbox& box, const std::string& window) {
  const RunResult r = testing::chromium_dom(box, "measured.html", window);
  EXPECT_EQ(r.status, 0) << r.err;
  return read_layout(r.out);
}

// Where the columns begin: where the first lines of main entries do.
std::set<long> columns(const Layout& l) {
  std::set<long> out;
  for (const ShownEntry& e : l.entries) {
    if (e.depth == 1) out.insert(std::lround(e.first_left));
  }
  return out;
}

// The beginning of the column a line that begins at x is in.
double column_of(const std::set<long>& columns, double x) {
  auto at = columns.upper_bound(std::lround(x) + 1);
  return at == columns.begin() ? 0 : static_cast<double>(*--at);
}

TEST(LayoutE2E, HtmlColumnsAndTurnoverLines) {
  if (const std::string m = testing::missing({"chromium"}); !m.empty()) GTEST_SKIP() << m;
  Sandbox box;
  write_long_index(box);
  const RunResult r =
      testing::run_tqprint(box, {"--format", "html", "--standalone", "--ranges", "0", "--terms", "long.txt", "long.tql"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string page = r.out;
  page.insert(page.rfind("</body>"), measure);
  box.write("measured.html", page);

  for (const std::string window : {"1280,1000", "420,1000"}) {
    const Layout l = laid_out(box, window);
    ASSERT_EQ(l.sections.size(), 3u) << window;
    ASSERT_EQ(l.entries.size(), 120u) << window;
    // A letter's columns end before the next letter begins.
    for (std::size_t i = 1; i < l.sections.size(); ++i) EXPECT_LE(l.sections[i - 1].second, l.sections[i].first);
    const std::set<long> starts = columns(l);
    for (const ShownEntry& e : l.entries) {
      ASSERT_GT(e.lines, 1) << window << ": the entries are to run over lines";
      EXPECT_NEAR(e.first_left - column_of(starts, e.first_left), (e.depth - 1) * l.em, 1) << window;
      // Further lines begin deeper than the first line of any sub-entry.
      if (e.turnover_left >= 0) {
        EXPECT_NEAR(e.turnover_left - column_of(starts, e.turnover_left), 3 * l.em, 1) << window;
      }
    }
    if (window == "420,1000") {
      EXPECT_EQ(starts.size(), 1u);
      continue;
    }
    ASSERT_GE(starts.size(), 3u) << "a wide window has columns";
    // Balanced: each column of a letter ends within a few lines of the others.
    std::map<std::pair<std::size_t, double>, double> bottoms;  // by section and column
    std::size_t section = 0;
    for (const ShownEntry& e : l.entries) {
      while (section + 1 < l.sections.size() && e.top > l.sections[section + 1].first) ++section;
      double& b = bottoms[{section, column_of(starts, e.first_left)}];
      b = std::max(b, e.top);
    }
    for (std::size_t s = 0; s < l.sections.size(); ++s) {
      double low = 1e9, high = 0;
      for (const auto& [key, bottom] : bottoms) {
        if (key.first != s) continue;
        low = std::min(low, bottom);
        high = std::max(high, bottom);
      }
      EXPECT_LT(high - low, 10 * l.em) << "section " << s;
    }
  }
}

TEST(LayoutE2E, LatexRangesNeverBreakAtTheirDash) {
  if (const std::string m = testing::missing({"pdflatex", "pdftotext"}); !m.empty()) GTEST_SKIP() << m;
  Sandbox box;
  std::string more;
  for (int p = 6; p < 400; p += 4) {
    for (int q = p; q < p + 3; ++q) more.append(",").append(std::to_string(q));
  }
  box.write("ranges.tql", testing::index_line("LEDGER", 2, ",3,4" + more));
  const RunResult r = testing::run_tqprint(box, {"--format", "latex", "ranges.tql"});
  ASSERT_EQ(r.status, 0) << r.err;
  box.write("part.tex", r.out);
  box.write("narrow.tex",
            "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{lmodern}\n"
            "\\setlength{\\textwidth}{2.4in}\n\\begin{document}\n\\input{part}\n\\end{document}\n");
  const RunResult tex = testing::run_tool(box, "pdflatex", {"-halt-on-error", "-interaction=nonstopmode", "narrow"});
  ASSERT_EQ(tex.status, 0) << tex.out;
  const RunResult text = testing::run_tool(box, "pdftotext", {"-raw", "narrow.pdf", "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = testing::text_lines(text.out);
  ASSERT_GT(lines.size(), 10u) << "the ranges are to run over many lines";
  const std::string dash = "\xe2\x80\x93";
  for (const std::string& line : lines) {
    EXPECT_FALSE(testing::trimmed(line).ends_with(dash)) << line;
    EXPECT_FALSE(testing::trimmed(line).starts_with(dash)) << line;
  }
  EXPECT_NE(text.out.find("6" + dash + "8"), std::string::npos);
}

}  // namespace
}  // namespace tq
