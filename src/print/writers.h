#pragma once
// The writer of each format, one file each; make_writer (model.h) picks among them.
#include <memory>

#include "print/model.h"

namespace tq {

std::unique_ptr<IndexWriter> text_writer(TextSink out);
std::unique_ptr<IndexWriter> markdown_writer(TextSink out);
std::unique_ptr<IndexWriter> html_writer(TextSink out, bool standalone);
std::unique_ptr<IndexWriter> latex_writer(TextSink out, bool standalone);
std::unique_ptr<IndexWriter> docbook_writer(TextSink out);
std::unique_ptr<IndexWriter> troff_writer(TextSink out);

}  // namespace tq
