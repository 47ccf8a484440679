#pragma once
// Running tqprint, and the programs that read what it writes (pdflatex, tidy, chromium,
// xmllint, groff, pandoc), each in the sandbox as the harness runs any program: fenced,
// with its home and temporary files inside the sandbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "testing/sandbox.h"

namespace tq::testing {

// "" when every tool is on PATH, else what is missing, for GTEST_SKIP.
inline std::string missing(std::initializer_list<const char*> tools) {
  for (const char* t : tools) {
    if (find_program(t).empty()) return std::string(t) + " is not installed";
  }
  return "";
}

// A tool run in the sandbox's directory dir ("" for its root), its standard error apart.
inline RunResult run_tool(const Sandbox& box, const std::string& tool, const std::vector<std::string>& args,
                          const std::string& dir = "") {
  RunOptions opt;
  opt.program = find_program(tool);
  opt.merge_output = false;
  opt.cwd = dir;
  const std::string home = box.path(".home");
  box.mkdir(".home");
  opt.wrapper = {find_program("env"), "HOME=" + home, "TMPDIR=" + home, "XDG_CONFIG_HOME=" + home,
                 "XDG_CACHE_HOME=" + home, "TEXMFVAR=" + home + "/texmf-var"};
  return box.run(args, opt);
}

// The lines of a text, each without its line end.
inline std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

inline std::string trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t\r\f");
  if (from == std::string_view::npos) return "";
  return std::string(s.substr(from, s.find_last_not_of(" \t\r\f") - from + 1));
}

// The printed index as the text format gives it: its headings, and its entries and
// sub-entries each as its line (without the indentation).
struct PrintedIndex {
  std::vector<std::string> headings;
  std::vector<std::string> entries;
  std::string plain;  // as pandoc's plain text writer would show the same headings and lists
};

inline PrintedIndex printed_index(std::string_view text, bool headings = true) {
  PrintedIndex p;
  bool group_start = true;
  for (const std::string& line : text_lines(text)) {
    if (line.empty()) {
      group_start = true;
      p.plain += "\n";
    } else if (headings && group_start) {
      p.headings.push_back(line);
      p.plain += line + "\n\n";
      group_start = false;
    } else {
      const std::size_t level = line.find_first_not_of(' ') / 2;  // two blanks a level
      p.entries.push_back(trimmed(line));
      p.plain += std::string(4 * level, ' ') + "-   " + trimmed(line) + "\n";
    }
  }
  return p;
}

// The beginning of an entry that a typeset page shows at the start of a line, however
// its pages are broken over lines: its text.
inline std::string entry_start(const std::string& entry) {
  std::size_t end = entry.size();
  for (const std::string_view after : {", ", ". See"}) end = std::min(end, entry.find(after));
  return entry.substr(0, end);
}

// Typographic forms a typesetter gives to what a text writes plainly.
inline std::string plainer(std::string s) {
  const std::pair<std::string_view, std::string_view> forms[] = {
      {"\xe2\x80\x99", "'"},   {"\xe2\x80\x98", "`"},  {"\xe2\x80\x90", "-"},  {"\xe2\x88\x92", "-"},
      {"\xef\xac\x81", "fi"},  {"\xef\xac\x82", "fl"}, {"\xef\xac\x80", "ff"}, {"\xef\xac\x83", "ffi"},
      {"\xef\xac\x84", "ffl"}, {"\xe2\x80\x9d", "\""}, {"\xe2\x80\x9c", "\""}, {"\xcb\x86", "^"},
      {"\xcb\x9c", "~"},
  };
  for (const auto& [from, to] : forms) {
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  }
  return s;
}

// Each heading is a line of the page and each entry starts one. ascii_only is for a page
// in LaTeX's first fonts: only the entries that are ASCII are looked for, since accented
// letters are letters and accents there, and an underscore is a rule, which reads as a
// blank.
inline void expect_typeset(const std::string& page, const PrintedIndex& want, const std::string& what,
                           bool ascii_only = false) {
  std::vector<std::string> lines;
  for (const std::string& l : text_lines(plainer(page))) lines.push_back(trimmed(l));
  for (const std::string& h : want.headings) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), h), lines.end()) << what << ": no heading " << h;
  }
  for (const std::string& e : want.entries) {
    if (ascii_only && std::any_of(e.begin(), e.end(), [](char c) { return (c & 0x80) != 0; })) continue;
    std::string start = plainer(entry_start(e));
    if (ascii_only) std::replace(start.begin(), start.end(), '_', ' ');
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    EXPECT_TRUE(found) << what << ": no line starts with " << start;
  }
}

// The text of an HTML document as lines, its tags taken out and its entities read.
inline std::vector<std::string> html_text_lines(std::string_view html) {
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      at = std::min(html.find('>', at), html.size()) + 1;
      continue;
    }
    text += html[at++];
  }
  const std::pair<std::string_view, std::string_view> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
  }
  std::vector<std::string> out;
  for (const std::string& l : text_lines(text)) out.push_back(trimmed(l));
  return out;
}

// headless chromium's DOM of a page in the sandbox, once its scripts have run, in a
// window of the size given ("1280,1000") or chromium's own.
inline RunResult chromium_dom(const Sandbox& box, const std::string& page, const std::string& window = "") {
  std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-background-networking",
                                   "--no-first-run", "--disable-dev-shm-usage",
                                   "--user-data-dir=" + box.path(".chromium"), "--dump-dom",
                                   "file://" + box.path(page)};
  if (!window.empty()) args.insert(args.end() - 1, "--window-size=" + window);
  if (::geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
  return run_tool(box, "chromium", args);
}

}  // namespace tq::testing
