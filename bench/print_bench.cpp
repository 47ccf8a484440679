// Terms benchmark: tqprint --terms on the two shapes of a terms file whose cost could grow
// with the square of its entries, a chain of see references (each entry sends the reader
// to the next, the last has pages) and one main entry with every other entry under it,
// each at 10,000 and at 80,000 entries, against `LC_ALL=C sort` of the same file in the
// same session. Eight times the entries may take at most ten times as long. The work is
// counted too, as the instructions valgrind's callgrind counts (when it is installed):
// unlike the time, the count does not move with the load on the machine or with what
// the processor's caches hold.
// Usage: talquill_print_bench PATH-TO-TQPRINT [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs.h"

namespace fs = std::filesystem;
using namespace tq::bench;

namespace {

constexpr int small = 10000;
constexpr int large = 8 * small;

std::string numbered(const char* form, int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, form, i, i + 1);
  return buf;
}

std::string chain(int n) {
  std::string out;
  for (int i = 0; i < n - 1; ++i) out += numbered("Entry %06d; see Entry %06d\n", i);
  return out + numbered("Entry %06d: KEEPER\n", n - 1);
}

std::string subs(int n) {
  std::string out = "Lighthouse: KEEPER\n";
  for (int i = 0; i < n - 1; ++i) out += numbered("  room %06d: KEEPER\n", i);
  return out;
}

// The instructions a run of args takes, as callgrind counts them; 0 when it cannot.
double instructions(const std::vector<std::string>& args) {
  std::vector<std::string> counted = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  counted.insert(counted.end(), args.begin(), args.end());
  if (run_once(counted, "/dev/null", "callgrind.txt").status != 0) return 0;
  const std::string log = read_file("callgrind.txt");
  const std::size_t at = log.find("refs:");
  if (at == std::string::npos) return 0;
  std::string digits;
  for (std::size_t i = at + 5; i < log.size() && log[i] != '\n'; ++i) {
    if (log[i] >= '0' && log[i] <= '9') digits += log[i];
  }
  return digits.empty() ? 0 : std::stod(digits);
}

int run_benchmark(const std::string& tqprint, int runs) {
  // One word on page 1, as talquill writes it.
  write_file("book.tql", "KEEPER                  1\r\n");
  std::printf("terms: %s\nmedian of %d runs each, taking turns with LC_ALL=C sort of the same file\n\n",
              tqprint.c_str(), runs);
  struct Shape {
    const char* what;
    std::string (*maker)(int);
    double growth = 0;  // the time of the large file over the small one's
    double work = 0;    // and its instructions, 0 when they are not counted
  };
  Shape shapes[] = {{"a chain of see references", chain}, {"sub-entries of one entry", subs}};
  for (Shape& shape : shapes) {
    std::vector<double> t;
    std::vector<double> w;
    for (const int n : {small, large}) {
      const std::string file = "terms" + std::to_string(n) + ".txt";
      write_file(file, shape.maker(n));
      const std::vector<std::string> print = {tqprint, "--terms", file, "book.tql"};
      const std::vector<double> pair = in_turn({must_succeed(print), must_succeed({"sort", file})}, runs);
      w.push_back(instructions(print));
      std::printf("  %-26s %6d entries: tqprint %8.2f ms   sort %8.2f ms   tqprint/sort %6.2f   %.0f instructions\n",
                  shape.what, n, pair[0], pair[1], pair[0] / pair[1], w.back());
      t.push_back(pair[0]);
    }
    shape.growth = t[1] / t[0];
    if (w[0] > 0 && w[1] > 0) shape.work = w[1] / w[0];
  }
  std::printf("\ntargets\n");
  for (const Shape& shape : shapes) {
    print_target((std::string(shape.what) + ", 8 times the entries").c_str(), shape.growth, 10, "x");
    if (shape.work > 0) print_target("  its instructions", shape.work, 10, "x");
  }
  if (shapes[0].work == 0) std::printf("  (valgrind is not installed: the instructions are not counted)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-TQPRINT [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string tqprint = fs::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  setenv("LC_ALL", "C", 1);
  std::string pattern = (fs::temp_directory_path() / "talquill-print-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work directory");
  const fs::path before = fs::current_path();
  fs::current_path(pattern);
  int status = 0;
  try {
    status = run_benchmark(tqprint, runs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "terms benchmark failed: %s\n", e.what());
    status = 1;
  }
  fs::current_path(before);
  std::error_code ec;
  fs::remove_all(pattern, ec);
  return status;
}
