#pragma once
// The writer of each format, one file each; make_writer (model.h) picks among them.
#include <memory>
#include <optional>
#include <string_view>

#include "print/model.h"

namespace tq {

std::unique_ptr<IndexWriter> text_writer(TextSink out);
std::unique_ptr<IndexWriter> markdown_writer(TextSink out);
std::unique_ptr<IndexWriter> html_writer(TextSink out, bool standalone);
std::unique_ptr<IndexWriter> latex_writer(TextSink out, bool standalone);
// The first character of a UTF-8 text that the LaTeX writer's documents cannot set, if
// any: tqprint refuses it before it writes.
std::optional<char32_t> latex_unprintable(std::string_view text);

// Whether a format's writer can print every character of a UTF-8 text.
inline bool format_prints(Format format, std::string_view text) {
  return format != Format::latex || !latex_unprintable(text);
}
std::unique_ptr<IndexWriter> docbook_writer(TextSink out);
std::unique_ptr<IndexWriter> troff_writer(TextSink out);

}  // namespace tq
