// Plain text: a heading line before each letter's entries and a blank line between
// letters; a sub-entry indented by two blanks under its entry, and theirs by four.
#include "print/entry_line.h"
#include "print/writers.h"

namespace tq {

namespace {

std::string as_is(std::string_view text) { return std::string(text); }

// The en dash in UTF-8.
constexpr Markup text_markup{as_is, "\xe2\x80\x93", ". See ", ". See also "};

class TextWriter : public IndexWriter {
 public:
  explicit TextWriter(TextSink out) : out_(std::move(out)) {}

  void begin(std::span<const std::string>) override {}

  void group(std::string_view heading) override {
    std::string line(groups_++ > 0 ? "\n" : "");
    line += heading;
    out_(line + "\n");
  }

  void entry(const Entry& e) override {
    lines_.clear();
    add(lines_, e, 0);
    out_(lines_);
  }

  void end() override {}

 private:
  static void add(std::string& lines, const Entry& e, std::size_t level) {
    lines.append(2 * level, ' ');
    append_entry_line(lines, e, text_markup);
    lines += '\n';
    for (const Entry& sub : e.subs) add(lines, sub, level + 1);
  }

  TextSink out_;
  std::string lines_;  // an entry's, kept for the next one's
  int groups_ = 0;
};

}  // namespace

std::unique_ptr<IndexWriter> text_writer(TextSink out) { return std::make_unique<TextWriter>(std::move(out)); }

}  // namespace tq
