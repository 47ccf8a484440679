// Text benchmark: tqprint reading the whole King James text itself (--text) with a terms
// file of 1,000 entries, 350 of them phrases, and writing its suggested terms file
// (--suggest), each against tqbook's own index of the same text in the same session
// (all cores, no omit file): each may take at most twice as long. Left out, and said so,
// without Debian's bible-kjv.
// Usage: talquill_text_bench PATH-TO-TQBOOK PATH-TO-TQPRINT [RUNS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs.h"
#include "testing/kjv.h"

namespace fs = std::filesystem;
using namespace tq::bench;

namespace {

constexpr std::size_t phrases = 350;
constexpr std::size_t entries = 1000;

Sample checked(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  const Sample s = run_once(args, out, "err.txt");
  if (s.status != 0) throw std::runtime_error(args[0] + " failed: " + read_file("err.txt"));
  return s;
}

// The suggested names as phrase entries, the first `phrases` of them, then words of the
// index spread over it, up to `entries` in all.
std::string terms_file(const std::string& suggested, const std::string& index) {
  std::string out;
  std::size_t n = 0;
  std::istringstream names(suggested);
  for (std::string line; n < phrases && std::getline(names, line);) {
    if (line.find(": \"") != std::string::npos) out += line + "\n", ++n;
  }
  std::vector<std::string> words;
  std::istringstream lines(index);
  for (std::string line; std::getline(lines, line);) words.push_back(line.substr(0, line.find(' ')));
  const std::size_t step = std::max<std::size_t>(1, words.size() / (entries - n));
  for (std::size_t i = 0; i < words.size() && n < entries; i += step, ++n) out += words[i] + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: talquill_text_bench PATH-TO-TQBOOK PATH-TO-TQPRINT [RUNS]\n");
    return 2;
  }
  const std::string tqbook = fs::absolute(argv[1]).string();
  const std::string tqprint = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::printf("\n== tqprint --text and --suggest against tqbook, the King James text ==\n");
  const std::string text = tq::testing::kjv_text("gen1:1-rev22:21");
  if (text.empty()) {
    std::printf("  bible-kjv is not installed: left out\n");
    return 0;
  }
  const fs::path dir = fs::temp_directory_path() / ("tq-text-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  write_file("kjv.txt", text);
  write_file("empty.omt", "");
  const std::vector<std::string> book = {tqbook, "-q", "--omit", "empty.omt", "-o", "kjv.tql", "kjv.txt"};
  const std::vector<std::string> suggest = {tqprint, "--suggest", "--text", "kjv.txt"};
  checked(book);
  checked(suggest, "suggested.txt");
  write_file("terms.txt", terms_file(read_file("suggested.txt"), read_file("kjv.tql")));
  const std::vector<std::string> print = {tqprint, "--max-locators", "0", "--terms", "terms.txt", "--text", "kjv.txt"};
  checked(print);
  const std::vector<double> t =
      in_turn({[&] { return checked(book); }, [&] { return checked(print); }, [&] { return checked(suggest); }}, runs);
  const double book_ms = t[0];
  const double print_ms = t[1];
  const double suggest_ms = t[2];
  std::printf("  %zu bytes, %zu terms (%zu phrases), median of %d runs\n", text.size(), entries, phrases, runs);
  std::printf("  tqbook                      %8.1f ms\n", book_ms);
  std::printf("  tqprint --terms --text      %8.1f ms  (%.2f x tqbook)\n", print_ms, print_ms / book_ms);
  std::printf("  tqprint --suggest --text    %8.1f ms  (%.2f x tqbook)\n", suggest_ms, suggest_ms / book_ms);
  std::printf("targets:\n");
  print_target("tqprint --terms --text / tqbook", print_ms / book_ms, 2.0, "x");
  print_target("tqprint --suggest --text / tqbook", suggest_ms / book_ms, 2.0, "x");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
