// DocBook 5: an <index> with an <indexdiv> for each letter, an <indexentry> for each
// entry, its text and pages in <primaryie>, a sub-entry's in <secondaryie> and theirs in
// <tertiaryie>, each followed by its cross-references in a <seeie> or <seealsoie> of
// their own (the stylesheet words them).
#include <algorithm>
#include <iterator>

#include "print/entry_line.h"
#include "print/writers.h"

namespace tq {

namespace {

constexpr Markup docbook_markup{xml_escaped, "\xe2\x80\x93", "", ""};

void append_refs(std::string& out, const Entry& e) {
  for (const std::string& t : e.see) out += "<seeie>" + xml_escaped(t) + "</seeie>\n";
  for (const std::string& t : e.see_also) out += "<seealsoie>" + xml_escaped(t) + "</seealsoie>\n";
}

class DocbookWriter : public IndexWriter {
 public:
  explicit DocbookWriter(TextSink out) : out_(std::move(out)) {}

  void begin(std::span<const std::string>) override {
    out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<index xmlns=\"http://docbook.org/ns/docbook\" version=\"5.0\">\n"
         "<title>Index</title>\n");
  }

  void group(std::string_view heading) override {
    std::string div(in_div_ ? "</indexdiv>\n<indexdiv>\n<title>" : "<indexdiv>\n<title>");
    div += xml_escaped(heading);
    out_(div + "</title>\n");
    in_div_ = true;
  }

  void entry(const Entry& e) override {
    item_ = "<indexentry>\n";
    add(item_, e, 0);
    item_ += "</indexentry>\n";
    out_(item_);
  }

  void end() override { out_(in_div_ ? "</indexdiv>\n</index>\n" : "</index>\n"); }

 private:
  static void add(std::string& item, const Entry& e, std::size_t level) {
    constexpr std::string_view elements[] = {"primaryie", "secondaryie", "tertiaryie"};
    const std::string_view element = elements[std::min(level, std::size(elements) - 1)];
    item += '<';
    item += element;
    item += '>';
    append_entry_head(item, e, docbook_markup);
    item += "</";
    item += element;
    item += ">\n";
    append_refs(item, e);
    for (const Entry& sub : e.subs) add(item, sub, level + 1);
  }

  TextSink out_;
  bool in_div_ = false;
  std::string item_;  // an entry's, kept for the next one's
};

}  // namespace

std::unique_ptr<IndexWriter> docbook_writer(TextSink out) { return std::make_unique<DocbookWriter>(std::move(out)); }

}  // namespace tq
