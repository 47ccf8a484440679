/*
 * Maps a format to its writer and hands the sink on to it; standalone matters only for HTML and
 * LaTeX.
 */
#include "print/writers.h"

namespace tq {

std::unique_ptr<IndexWriter> make_writer(Format format, bool standalone, TextSink out) {
  switch (format) {
    case Format::text: return text_writer(std::move(out));
    case Format::markdown: return markdown_writer(std::move(out));
    case Format::html: return html_writer(std::move(out), standalone);
    case Format::latex: return latex_writer(std::move(out), standalone);
    case Format::docbook: return docbook_writer(std::move(out));
    case Format::troff: return troff_writer(std::move(out));
  }
  // Reached only when no case matched, so out has not been moved from yet.
  return text_writer(std::move(out));
}

}  // namespace tq
