// Merge benchmark: tqmerge of the part indexes of the whole King James text (Debian's
// bible-kjv, one chapter a page, split at chapters into parts that fit one talquill
// run) against `LC_ALL=C sort -m` of the same files in the same session, with its peak
// memory for the parts of a small and of a large text; then an index of 300,000 runs
// (every line a run of its own) against `LC_ALL=C sort` of the same file.
// Usage: talquill_merge_bench PATH-TO-TALQUILL PATH-TO-TQMERGE [RUNS]
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/kjv.h"
#include "runs.h"
#include "textgen.h"

namespace fs = std::filesystem;
using namespace tq::bench;

namespace {

// The text's chapters, each a page ended by a form feed in the text.
std::vector<std::string> chapters_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t ff = std::min(text.find('\f', at), text.size());
    out.push_back(text.substr(at, ff - at));
    at = ff + 1;
  }
  return out;
}

// Indexes chapters [from, to) as one part into dir (first page from + 1), or, when one
// talquill run cannot hold them, as two halves, each again so. Returns the index files.
std::vector<std::string> index_parts(const std::string& talquill, const std::vector<std::string>& chapters,
                                     std::size_t from, std::size_t to, const std::string& dir) {
  std::string text;
  for (std::size_t c = from; c < to; ++c) {
    if (c > from) text += '\f';
    text += chapters[c];
  }
  std::string base = "c";  // built in steps: GCC 12 warns wrongly about "c" + string
  base += std::to_string(from + 1);
  write_file(dir + "/" + base + ".txt", text);
  const int status = run_once({talquill, dir + "/" + base + ".txt", dir + "/", std::to_string(from + 1)}).status;
  fs::remove(dir + "/" + base + ".txt");
  if (status == 0) return {dir + "/" + base + ".tql"};
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().stem() == base) fs::remove(e.path());  // the part's index and bucket files
  }
  if (status != 2 || to - from < 2) throw std::runtime_error("talquill cannot index chapters from " + base);
  std::vector<std::string> parts = index_parts(talquill, chapters, from, from + (to - from) / 2, dir);
  const std::vector<std::string> rest = index_parts(talquill, chapters, from + (to - from) / 2, to, dir);
  parts.insert(parts.end(), rest.begin(), rest.end());
  return parts;
}

// The text split at chapters into about `parts` parts of even size, each indexed.
std::vector<std::string> part_indexes(const std::string& talquill, const std::string& text, std::size_t parts,
                                      const std::string& dir) {
  fs::create_directories(dir);
  const std::vector<std::string> chapters = chapters_of(text);
  std::vector<std::string> out;
  const std::size_t share = text.size() / parts + 1;
  for (std::size_t from = 0, bytes = 0, to = 0; from < chapters.size(); from = to, bytes = 0) {
    for (to = from; to < chapters.size() && (to == from || bytes + chapters[to].size() <= share); ++to) {
      bytes += chapters[to].size() + 1;
    }
    const std::vector<std::string> got = index_parts(talquill, chapters, from, to, dir);
    out.insert(out.end(), got.begin(), got.end());
  }
  return out;
}

// The median of 25 runs' peaks: the kernel counts resident pages in batches.
long peak_kb(const std::vector<std::string>& command) {
  std::vector<double> kb;
  for (int r = 0; r < 25; ++r) kb.push_back(static_cast<double>(run_once(command).rss_kb));
  return static_cast<long>(median(kb));
}

// The distinct words of sorted index lines: the lines the merge must write.
std::size_t distinct_words(const std::string& sorted) {
  std::size_t n = 0;
  std::string previous;
  std::istringstream lines(sorted);
  for (std::string line; std::getline(lines, line);) {
    const std::string word = line.substr(0, 20);
    if (word != previous) ++n;
    previous = word;
  }
  return n;
}

std::size_t line_count(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Lines going down, each a run of its own: n words of five letters, on page 7.
std::string falling_lines(int n) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) {
    std::string word(20, ' ');
    for (int k = 4, v = i; k >= 0; --k, v /= 26) word[static_cast<std::size_t>(k)] = static_cast<char>('A' + v % 26);
    out += word + "    7\r\n";
  }
  return out;
}

// Runs make in a child process, so that this process stays small: a forked child's peak
// memory starts from what it shares with this one. False when make returns false.
bool in_child(const std::function<bool()>& make) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    bool ok = false;
    try {
      ok = make();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "merge benchmark: %s\n", e.what());
    }
    std::fflush(stdout);
    _exit(ok ? 0 : 1);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// The part indexes of a text, one name a line in list.
bool make_parts(const std::string& talquill, const std::string& range, std::size_t parts, const std::string& dir,
                const std::string& list) {
  const std::string text = tq::testing::kjv_text(range);
  if (text.empty()) return false;
  std::string names;
  for (const std::string& p : part_indexes(talquill, text, parts, dir)) names += p + "\n";
  write_file(list, names);
  write_file(dir + ".size", std::to_string(text.size()));
  return true;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int run_benchmark(const std::string& talquill, const std::string& tqmerge, int runs) {
  write_file("TALQUILL.OMT", tq::bench::omit_file());
  if (!in_child([&] { return make_parts(talquill, "gen1:1-rev22:21", 24, "whole", "whole.list"); })) {
    std::printf("merge benchmark left out: the bible-kjv package, which holds its text, is not installed\n");
    return 0;
  }
  const std::vector<std::string> large_parts = lines_of("whole.list");
  const auto small_parts_made = [&] {
    return make_parts(talquill, "mat1:1-rev22:21", large_parts.size(), "newtest", "newtest.list");
  };
  if (!in_child(small_parts_made) ||
      !in_child([] {
        write_file("falling.tql", falling_lines(300000));
        return true;
      })) {
    throw std::runtime_error("cannot make the inputs");
  }
  const std::vector<std::string> small_parts = lines_of("newtest.list");
  const double text_mb = std::stod(read_file("whole.size")) / 1e6;
  std::uintmax_t index_bytes = 0;
  for (const std::string& p : large_parts) index_bytes += fs::file_size(p);

  std::vector<std::string> merge = {tqmerge};
  std::vector<std::string> sort_m = {"sort", "-m"};
  merge.insert(merge.end(), large_parts.begin(), large_parts.end());
  sort_m.insert(sort_m.end(), large_parts.begin(), large_parts.end());
  // The merge writes one line for each distinct word of its inputs (looked at in a child:
  // this process stays as small as it is).
  if (!in_child([&] {
        return run_once(merge, "merged.tql").status == 0 && run_once(sort_m, "sorted.txt").status == 0 &&
               line_count(read_file("merged.tql")) == distinct_words(read_file("sorted.txt"));
      })) {
    throw std::runtime_error("tqmerge's index of the parts does not hold their words");
  }
  std::printf("merge: %s\nthe King James text (%.2f MB, one chapter a page) in %zu part indexes of %.2f MB;\n"
              "median of %d runs each, taking turns with LC_ALL=C sort -m of the same files\n\n",
              tqmerge.c_str(), text_mb, large_parts.size(),
              static_cast<double>(index_bytes) / 1e6, runs);
  const std::vector<double> t = in_turn({must_succeed(merge), must_succeed(sort_m)}, runs);
  std::printf("  tqmerge %8.2f ms   sort -m %8.2f ms   tqmerge/sort -m %6.2f\n", t[0], t[1], t[0] / t[1]);

  std::vector<std::string> merge_small = {tqmerge};
  merge_small.insert(merge_small.end(), small_parts.begin(), small_parts.end());
  std::uintmax_t small_bytes = 0;
  for (const std::string& p : small_parts) small_bytes += fs::file_size(p);
  const long small_kb = peak_kb(merge_small);
  const long large_kb = peak_kb(merge);
  std::printf("\npeak resident memory of tqmerge (median of 25 runs)\n"
              "  the New Testament, %zu parts, %.2f MB of indexes: %6ld KB\n"
              "  the whole text,    %zu parts, %.2f MB of indexes: %6ld KB\n",
              small_parts.size(), static_cast<double>(small_bytes) / 1e6, small_kb, large_parts.size(),
              static_cast<double>(index_bytes) / 1e6, large_kb);

  const std::vector<std::string> merge_runs = {tqmerge, "falling.tql"};
  const std::vector<std::string> sort_all = {"sort", "falling.tql"};
  const std::vector<double> f = in_turn({must_succeed(merge_runs), must_succeed(sort_all)}, runs);
  std::printf("\n300,000 runs of one line each (%.2f MB), against LC_ALL=C sort of the file\n"
              "  tqmerge %8.2f ms   sort    %8.2f ms   tqmerge/sort    %6.2f   peak %ld KB\n",
              static_cast<double>(fs::file_size("falling.tql")) / 1e6, f[0], f[1], f[0] / f[1],
              peak_kb(merge_runs));

  const double ratio = t[0] / t[1];
  const long apart = std::labs(large_kb - small_kb);
  std::printf("\ntargets\n");
  std::printf("  %-44s %8.2f <= %6.2f     %s\n", "tqmerge / sort -m, the whole text's parts", ratio, 1.2,
              verdict(ratio <= 1.2));
  std::printf("  %-44s %8ld KB <= %4d KB  %s\n", "peak memory, whole text against New Testament", apart, 128,
              verdict(apart <= 128));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PATH-TO-TALQUILL PATH-TO-TQMERGE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string talquill = fs::absolute(argv[1]).string();
  const std::string tqmerge = fs::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  setenv("LC_ALL", "C", 1);
  std::string pattern = (fs::temp_directory_path() / "talquill-merge-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work directory");
  const fs::path before = fs::current_path();
  fs::current_path(pattern);
  int status = 0;
  try {
    status = run_benchmark(talquill, tqmerge, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "merge benchmark failed: %s\n", e.what());
    status = 1;
  }
  fs::current_path(before);
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return status;
}
