// Whole-process benchmark: times talquill on generated inputs against two peers on the
// same files in the same session, `cat FILE > /dev/null` (the read limit) and
// `LC_ALL=C wc -w FILE` (the simplest word counter), and reports talquill's peak
// resident memory. Usage: talquill_bench PATH-TO-TALQUILL [RUNS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "textgen.h"

namespace fs = std::filesystem;
using namespace tq::bench;

namespace {

struct Sample {
  double ms = 0;
  long rss_kb = 0;  // the child's peak resident set
  int status = -1;
};

// Runs argv with standard input, output and error on /dev/null (so talquill never sees a
// terminal and never sounds its tone), in the current directory. A plain fork, not a
// vfork: a child's peak memory starts from what it shares at the exec, which would
// otherwise be all of this process.
Sample run_once(const std::vector<std::string>& args, const char* out_path = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage ru{};
  while (wait4(pid, &wstatus, 0, &ru) < 0) {
  }
  const auto stop = std::chrono::steady_clock::now();
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(stop - start).count();
  s.rss_kb = ru.ru_maxrss;
  s.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return s;
}

// Makes an input file in a child process, so that this process stays small: a forked
// child starts with a copy of it.
std::size_t make_input(const std::string& path, const std::function<std::string()>& maker) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    const std::string bytes = maker();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    _exit(f && std::fclose(f) == 0 && ok ? 0 : 1);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) throw std::runtime_error("cannot write " + path);
  return static_cast<std::size_t>(fs::file_size(path));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Input {
  std::string label;
  std::string file;  // in the work directory; its base name names the output files
  std::size_t size = 0;
};

struct Result {
  double tq_ms, wc_ms, cat_ms;
  long tq_rss_kb, cat_rss_kb;
  std::size_t size;
};

// The index and bucket files that a run leaves next to its source.
void remove_outputs(const std::string& file) {
  const std::string base = fs::path(file).stem().string();
  std::error_code ec;
  fs::remove(base + ".tql", ec);
  for (char c = 'A'; c <= 'Z'; ++c) fs::remove(base + "." + c + "vz", ec);
}

Result measure(const std::string& talquill, const Input& in, int runs) {
  const std::vector<std::string> tq = {talquill, in.file};
  const std::vector<std::string> wc = {"wc", "-w", in.file};
  const std::vector<std::string> cat = {"cat", in.file};
  const std::vector<std::function<Sample()>> commands = {
      [&] {
        remove_outputs(in.file);
        const Sample s = run_once(tq);
        if (s.status != 0 || !fs::exists(fs::path(in.file).stem().string() + ".tql")) {
          throw std::runtime_error("talquill failed on " + in.file);
        }
        return s;
      },
      [&] { return run_once(wc); },
      [&] { return run_once(cat); },
  };
  for (const auto& c : commands) c();  // warm the page cache and the loader
  std::vector<double> times[3];
  std::vector<double> rss[3];
  for (int r = 0; r < runs; ++r) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % commands.size();  // take turns first
      const Sample s = commands[i]();
      times[i].push_back(s.ms);
      rss[i].push_back(static_cast<double>(s.rss_kb));
    }
  }
  remove_outputs(in.file);
  return {median(times[0]), median(times[1]), median(times[2]), static_cast<long>(median(rss[0])),
          static_cast<long>(median(rss[2])), in.size};
}

// Successful opens of talquill's run, counted by strace when it is installed; -1 without.
long count_opens(const std::string& talquill, const std::string& file) {
  try {
    if (run_once({"strace", "-V"}).status != 0) return -1;
  } catch (const std::runtime_error&) {
    return -1;
  }
  remove_outputs(file);
  const std::string log = "opens.log";
  run_once({"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log, talquill, file});
  remove_outputs(file);
  std::ifstream in(log);
  long n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" = -1 ") == std::string::npos) ++n;
  }
  fs::remove(log);
  return n;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

const char* verdict(bool holds) { return holds ? "holds" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-TALQUILL [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string talquill = fs::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  setenv("LC_ALL", "C", 1);

  const fs::path tmp = fs::temp_directory_path();
  std::string pattern = (tmp / "talquill-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work directory");
  const fs::path work = pattern;
  const fs::path before = fs::current_path();
  fs::current_path(work);
  int status = 0;
  try {
    write_file("TALQUILL.OMT", omit_file());
    std::vector<Input> inputs = {
        {"(a) vocabulary, one page", "vocab100.txt"},
        {"(a) vocabulary, 1 MB", "vocab1.txt"},
        {"(b) 5,000 pages", "pages.txt"},
        {"(c) book, 40 pages", "book.txt"},
    };
    const std::function<std::string()> makers[] = {
        [] { return vocab_text(100'000'000); },
        [] { return vocab_text(1'000'000); },
        [] { return pages_text(5000); },
        [] { return book_text(40, 2000); },
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i].size = make_input(inputs[i].file, makers[i]);
    std::vector<Result> results;
    std::printf("talquill: %s\nmedian of %d runs each, peers run in turn with it; MB = 10^6 bytes\n\n",
                talquill.c_str(), runs);
    std::printf("%-26s %9s %10s %8s %10s %9s %7s %7s\n", "input", "size", "talquill", "MB/s",
                "wc -w", "cat", "tq/wc", "tq/cat");
    for (Input& in : inputs) {
      const Result r = measure(talquill, in, runs);
      results.push_back(r);
      const double mb = static_cast<double>(r.size) / 1e6;
      std::printf("%-26s %6.2f MB %7.2f ms %8.1f %7.2f ms %6.2f ms %7.2f %7.2f\n", in.label.c_str(), mb,
                  r.tq_ms, mb / (r.tq_ms / 1e3), r.wc_ms, r.cat_ms, r.tq_ms / r.wc_ms, r.tq_ms / r.cat_ms);
      std::fflush(stdout);
    }

    const Result& big = results[0];
    const Result& small = results[1];
    const Result& book = results[3];
    // The kernel counts resident pages in batches, so one run's peak is off by up to
    // a few hundred KB either way; the median of the runs is steady.
    std::printf("\npeak resident memory (median of the runs)\n");
    std::printf("  talquill, (a) 1 MB:   %6ld KB   cat on it: %6ld KB\n", small.tq_rss_kb, small.cat_rss_kb);
    std::printf("  talquill, (a) 100 MB: %6ld KB   cat on it: %6ld KB\n", big.tq_rss_kb, big.cat_rss_kb);

    const long opens_small = count_opens(talquill, inputs[1].file);
    if (opens_small >= 0) {
      std::printf("\nfile opens of one talquill run (strace; the loader's included)\n");
      std::printf("  (a) 1 MB: %ld   (a) 100 MB: %ld   (b) 5,000 pages: %ld\n", opens_small,
                  count_opens(talquill, inputs[0].file), count_opens(talquill, inputs[2].file));
    }

    const long rss_growth = big.tq_rss_kb - small.tq_rss_kb;
    const long over_cat = big.tq_rss_kb - big.cat_rss_kb;
    std::printf("\ntargets\n");
    std::printf("  (a) talquill <= wc -w:          %7.2f ms vs %7.2f ms  %s\n", big.tq_ms, big.wc_ms,
                verdict(big.tq_ms <= big.wc_ms));
    std::printf("  (a) talquill <= 8 x cat:        %7.2f ms vs %7.2f ms  %s\n", big.tq_ms, 8 * big.cat_ms,
                verdict(big.tq_ms <= 8 * big.cat_ms));
    std::printf("  peak RSS 100 MB - 1 MB <= 64 KB: %+6ld KB              %s\n", rss_growth,
                verdict(std::labs(rss_growth) <= 64));
    std::printf("  peak RSS - cat's <= 1 MB:       %+6ld KB              %s\n", over_cat,
                verdict(over_cat <= 1024));
    std::printf("  (c) talquill <= wc -w + 5 ms:   %7.2f ms vs %7.2f ms  %s\n", book.tq_ms, book.wc_ms + 5,
                verdict(book.tq_ms <= book.wc_ms + 5));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    status = 1;
  }
  fs::current_path(before);
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
