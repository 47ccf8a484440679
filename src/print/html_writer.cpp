// HTML: a section for each letter, with its heading and a list of entries, sub-entries
// in a list within their entry's item, and theirs within theirs. Standalone, a whole
// HTML5 page around them, with a bar of links to the letters, laid out for a phone's
// screen as for print: each letter's list in columns of its own, balanced, so that a
// reader goes down one column and up to the next within the letter, one column on a
// narrow screen; an entry's further lines indented deeper than any sub-entry's first.
#include "print/entry_line.h"
#include "print/writers.h"

namespace tq {

namespace {

constexpr Markup html_markup{xml_escaped, "\xe2\x80\x93", ". <em>See</em> ", ". <em>See also</em> "};

// The anchor of a letter's section: its letter, or "other" for "#".
std::string anchor(std::string_view heading) {
  std::string id = "index-";
  id += heading == "#" ? std::string_view("other") : heading;
  return id;
}

constexpr std::string_view page_head =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Index</title>\n"
    "<style>\n"
    "body { margin: 0 auto; max-width: 72em; padding: 0 1em 2em; font: 1.05em/1.45 Georgia, serif; }\n"
    "nav { position: sticky; top: 0; background: #fff; border-bottom: 1px solid #bbb; padding: .3em 0; }\n"
    "nav a { display: inline-block; min-width: 1.9em; padding: .35em 0; text-align: center; }\n"
    ".index { columns: 20em; column-gap: 2.5em; column-fill: balance; }\n"
    "section { scroll-margin-top: 3.5em; }\n"
    "h2 { margin: .8em 0 .3em; }\n"
    "ul { list-style: none; margin: 0; padding: 0; }\n"
    // The first lines at 0, 1em and 2em; every further line at 3em.
    "li { padding-left: 3em; text-indent: -3em; }\n"
    "li ul { margin-left: -2em; }\n"
    "li li { padding-left: 2em; text-indent: -2em; }\n"
    "li li ul { margin-left: -1em; }\n"
    "li li li { padding-left: 1em; text-indent: -1em; }\n"
    "@media print {\n"
    "  nav { display: none; }\n"
    "  body { max-width: none; padding: 0; font-size: 10pt; }\n"
    "  .index { columns: 2; }\n"
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>Index</h1>\n";

class HtmlWriter : public IndexWriter {
 public:
  HtmlWriter(TextSink out, bool standalone) : out_(std::move(out)), standalone_(standalone) {}

  void begin(std::span<const std::string> headings) override {
    if (!standalone_) return;
    std::string head(page_head);
    if (!headings.empty()) {
      head += "<nav aria-label=\"Letters\">";
      for (std::size_t i = 0; i < headings.size(); ++i) {
        head += i > 0 ? " <a href=\"#" : "<a href=\"#";
        head += anchor(headings[i]) + "\">" + xml_escaped(headings[i]) + "</a>";
      }
      head += "</nav>\n";
    }
    out_(head + "<main>\n");
  }

  void group(std::string_view heading) override {
    close_list();
    out_("<section id=\"" + anchor(heading) + "\">\n<h2>" + xml_escaped(heading) + "</h2>\n");
    in_section_ = true;
  }

  void entry(const Entry& e) override {
    item_ = list_open_ ? "" : "<ul class=\"index\">\n";
    list_open_ = true;
    add(item_, e);
    out_(item_);
  }

  void end() override {
    close_list();
    if (standalone_) out_("</main>\n</body>\n</html>\n");
  }

 private:
  static void add(std::string& item, const Entry& e) {
    item += "<li>";
    append_entry_line(item, e, html_markup);
    if (!e.subs.empty()) {
      item += "\n<ul>\n";
      for (const Entry& sub : e.subs) add(item, sub);
      item += "</ul>\n";
    }
    item += "</li>\n";
  }

  // Ends the list and the section that are open, if any.
  void close_list() {
    std::string close = list_open_ ? "</ul>\n" : "";
    if (in_section_) close += "</section>\n";
    if (!close.empty()) out_(close);
    list_open_ = in_section_ = false;
  }

  TextSink out_;
  bool standalone_;
  bool in_section_ = false;
  bool list_open_ = false;
  std::string item_;  // an entry's, kept for the next one's
};

}  // namespace

std::unique_ptr<IndexWriter> html_writer(TextSink out, bool standalone) {
  return std::make_unique<HtmlWriter>(std::move(out), standalone);
}

}  // namespace tq
