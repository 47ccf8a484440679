#pragma once
// tqprint's index of a text read by itself (--text without a terms file): the text
// indexed as tqbook indexes it, in a working directory of its own, then printed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "indexfile/merge.h"
#include "print/printing.h"

namespace tq {

// The threads a text is read on, as tqbook's default -j: one for each processor.
unsigned text_jobs();

// The failure's sentence when the text read with those page settings puts a word on
// other pages than the index files given beside it.
std::string pages_disagree(const std::string& text_name, const RunSettings& pages, std::string_view word);

// Every word of the text as an entry. index_files: given beside the text, each of their
// words must be on the same pages in the text. Returns how many words the bytes of the
// text that are not UTF-8 cut.
std::uint64_t print_text_index(const std::string& text_name, const RunSettings& pages, std::span<MergeInput> index_files,
                               const PrintSettings& settings, const OmittedWords& omit, const TextSink& out);

}  // namespace tq
