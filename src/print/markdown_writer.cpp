// Markdown: a level-two heading for each letter, the entries as a list, sub-entries as a
// list within their entry's item, and theirs within theirs.
#include "print/entry_line.h"
#include "print/writers.h"

namespace tq {

namespace {

// Every ASCII punctuation character is taken as itself after a backslash, in CommonMark
// and in the extensions of other Markdown readers alike (^, ~, $, @ among them).
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                             (c >= '{' && c <= '~');
    if (punctuation) out += '\\';
    out += c;
  }
  return out;
}

constexpr Markup markdown_markup{escaped, "\xe2\x80\x93", ". *See* ", ". *See also* "};

class MarkdownWriter : public IndexWriter {
 public:
  explicit MarkdownWriter(TextSink out) : out_(std::move(out)) {}

  void begin(std::span<const std::string>) override {}

  void group(std::string_view heading) override {
    std::string line(groups_++ > 0 ? "\n## " : "## ");
    line += escaped(heading);
    out_(line + "\n\n");
  }

  void entry(const Entry& e) override {
    items_.clear();
    add(items_, e, 0);
    out_(items_);
  }

  void end() override {}

 private:
  // A list within an item begins under the item's text, two columns in.
  static void add(std::string& items, const Entry& e, std::size_t level) {
    items.append(2 * level, ' ');
    items += "- ";
    append_entry_line(items, e, markdown_markup);
    items += '\n';
    for (const Entry& sub : e.subs) add(items, sub, level + 1);
  }

  TextSink out_;
  std::string items_;  // an entry's, kept for the next one's
  int groups_ = 0;
};

}  // namespace

std::unique_ptr<IndexWriter> markdown_writer(TextSink out) {
  return std::make_unique<MarkdownWriter>(std::move(out));
}

}  // namespace tq
