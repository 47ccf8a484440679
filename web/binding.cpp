// The page's way into the library: files put in memory, a command of tqbook or tqprint
// run over them as its program would run it, and what it wrote read back.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "driver/book_command.h"
#include "driver/guarded_main.h"
#include "driver/print_command.h"
#include "platform/console.h"
#include "platform/memory_wasm.h"

namespace {

// The page's progress bar, told from inside the run: the worker posts it at once.
EM_JS(void, show_progress, (double done, double size), {
  if (Module.onProgress) Module.onProgress(done, size);
});

// A whole percent at a time: a message for each block read would flood the page.
void progress(std::uint64_t done, std::uint64_t size) {
  static int shown = -1;
  const int percent = size == 0 ? 100 : static_cast<int>(done * 100 / size);
  if (percent == shown && done < size) return;
  shown = done < size ? percent : -1;
  show_progress(static_cast<double>(done), static_cast<double>(size));
}

// As the program's main runs it: its failure's message on standard error, and its status.
// words: the program's name and its arguments.
int run_program(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  const int argc = static_cast<int>(argv.size());
  if (words[0] == "tqbook") {
    return tq::guarded_main("tqbook", argc, argv.data(),
                            [](const std::vector<std::string>& args) { return tq::book_command(args, true); });
  }
  if (words[0] == "tqprint") return tq::guarded_main("tqprint", argc, argv.data(), tq::print_command);
  tq::say_error("no program " + words[0] + "\n");
  return 1;
}

const std::string& file_bytes(const char* name) {
  static const std::string none;
  static std::shared_ptr<tq::memory::File> kept;  // alive while the page copies it
  kept = tq::memory::find(name);
  return kept ? kept->bytes : none;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tq_put_file(const char* name, const char* bytes, std::size_t size) {
  tq::memory::create(name)->bytes.assign(bytes, size);
}

EMSCRIPTEN_KEEPALIVE void tq_remove_file(const char* name) { (void)tq::memory::remove(name); }

// words: the program's name and its arguments, each ended by a NUL. Standard output and
// error are emptied first.
EMSCRIPTEN_KEEPALIVE int tq_run(const char* words, std::size_t size) {
  std::vector<std::string> args;
  for (std::size_t at = 0; at < size;) {
    args.emplace_back(words + at);
    at += args.back().size() + 1;
  }
  if (args.empty()) return 1;
  tq::memory::output().clear();
  tq::memory::error().clear();
  tq::memory::set_read_progress(progress);
  return run_program(std::move(args));
}

EMSCRIPTEN_KEEPALIVE const char* tq_output() { return tq::memory::output().data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tq_output_size() { return tq::memory::output().size(); }
EMSCRIPTEN_KEEPALIVE const char* tq_error() { return tq::memory::error().data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tq_error_size() { return tq::memory::error().size(); }
EMSCRIPTEN_KEEPALIVE const char* tq_file(const char* name) { return file_bytes(name).data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tq_file_size(const char* name) { return file_bytes(name).size(); }

}  // extern "C"
