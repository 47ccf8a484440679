// The console in the browser: two strings that the page shows. Standard output is taken
// as an ordinary file is, so a job that fails is cut back as it would be from a file.
#include "platform/console.h"
#include "platform/memory_wasm.h"

namespace tq {

namespace {
std::string& text_of(Stream stream) { return stream == Stream::output ? memory::output() : memory::error(); }
}  // namespace

void open_missing_standard_streams() {}
void console_init() {}
void say(std::string_view text) { memory::output() += text; }
void say_error(std::string_view text) { memory::error() += text; }
void console_flush() {}
void console_binary() {}
bool console_written() { return true; }

// No file of the run is the console: none has its identity.
std::optional<FileId> stream_file_id(Stream) { return std::nullopt; }

std::optional<std::uint64_t> stream_file_size(Stream stream) { return text_of(stream).size(); }

bool cut_stream_file(Stream stream, std::uint64_t size) {
  std::string& text = text_of(stream);
  if (size < text.size()) text.resize(static_cast<std::size_t>(size));
  return true;
}

bool stream_open(Stream) { return true; }
void say_to(Stream stream, std::string_view text) { text_of(stream) += text; }
// The page shows progress itself, from the reads.
bool stream_is_terminal(Stream) { return false; }

}  // namespace tq
