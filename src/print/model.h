#pragma once
// The printed index as every output format shows it: entries in letter groups, each with
// its pages (single pages and ranges), its cross-references and its sub-entries. A writer
// is handed the groups and entries one at a time, in the order the book prints them, so
// that an index of any size is written in the same memory.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/pages.h"

namespace tq {

// Every text is UTF-8 without control characters, as it is to be read; each writer
// escapes what its format needs.
struct Entry {
  std::string text;
  std::vector<PageItem> pages;
  std::vector<std::string> see;       // the entries to look under instead
  std::vector<std::string> see_also;  // the entries to look under as well
  std::vector<Entry> subs;            // sub-entries; theirs are the deepest level
};

// Takes the output a writer makes, a piece at a time.
using TextSink = std::function<void(std::string_view)>;

class IndexWriter {
 public:
  virtual ~IndexWriter() = default;
  // First: the headings of the letter groups to come, in order; none when the index is
  // printed without headings, and then group() is never called.
  virtual void begin(std::span<const std::string> headings) = 0;
  // A letter group begins ("K", or "#" for entries that begin with no letter).
  virtual void group(std::string_view heading) = 0;
  virtual void entry(const Entry& e) = 0;
  virtual void end() = 0;
};

enum class Format { text, markdown, html, latex, docbook, troff };

// The writer of a format; standalone: a whole document where the format has one (html,
// latex), else the part that goes into one.
std::unique_ptr<IndexWriter> make_writer(Format format, bool standalone, TextSink out);

// The words a format is named by on the command line, in the order of Format.
inline constexpr std::string_view format_names[] = {"text", "markdown", "html", "latex", "docbook", "troff"};

}  // namespace tq
