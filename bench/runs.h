#pragma once
// Running a command for the benchmarks of whole programs: its wall time and peak memory,
// with standard input on /dev/null and its outputs on the files named (so talquill never
// sees a terminal and never sounds its tone); and the files they read and write.
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tq::bench {

struct Sample {
  double ms = 0;
  long rss_kb = 0;  // the child's peak resident set
  int status = -1;
};

// Runs args in dir ("" for this process's own). A plain fork, not a vfork: a child's peak
// memory starts from what it shares at the exec, which would otherwise be all of this
// process.
inline Sample run_once(const std::vector<std::string>& args, const std::string& out_path = "/dev/null",
                       const std::string& err_path = "/dev/null", const std::string& dir = "") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // The same layout of the address space for every run: where the loader and the
    // stack fall moves a run's resident pages by more than the text's length does.
    personality(ADDR_NO_RANDOMIZE);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  rusage ru{};
  while (wait4(pid, &wstatus, 0, &ru) < 0) {
  }
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  s.rss_kb = ru.ru_maxrss;
  s.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return s;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline const char* verdict(bool holds) { return holds ? "met" : "MISSED"; }

// A target's line at the end of a benchmark: what it measured against its limit.
inline void print_target(const char* what, double measured, double limit, const char* unit) {
  std::printf("  %-46s %9.2f%-3s <= %7.2f%-3s %s\n", what, measured, unit, limit, unit, verdict(measured <= limit));
}

// The same for a target that is a floor.
inline void print_floor(const char* what, double measured, double floor, const char* unit) {
  std::printf("  %-46s %9.2f%-3s >= %7.2f%-3s %s\n", what, measured, unit, floor, unit, verdict(measured >= floor));
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A command whose every run must succeed: one that fails stops the benchmark, named.
inline std::function<Sample()> must_succeed(std::vector<std::string> args) {
  return [args = std::move(args)] {
    const Sample s = run_once(args);
    if (s.status != 0) throw std::runtime_error(args.front() + " failed");
    return s;
  };
}

// Each command's samples, the commands taking turns: one run of each first, to warm the
// page cache and the loader, then `runs` rounds, each begun one command further on, so
// that none always runs first or right after the same peer.
inline std::vector<std::vector<Sample>> take_turns(const std::vector<std::function<Sample()>>& commands, int runs) {
  for (const auto& c : commands) c();
  std::vector<std::vector<Sample>> samples(commands.size());
  for (int r = 0; r < runs; ++r) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % commands.size();
      samples[i].push_back(commands[i]());
    }
  }
  return samples;
}

inline double median_ms(const std::vector<Sample>& samples) {
  std::vector<double> ms;
  for (const Sample& s : samples) ms.push_back(s.ms);
  return median(ms);
}

inline long median_rss_kb(const std::vector<Sample>& samples) {
  std::vector<double> kb;
  for (const Sample& s : samples) kb.push_back(static_cast<double>(s.rss_kb));
  return static_cast<long>(median(kb));
}

// The median wall time of each command, the commands taking turns.
inline std::vector<double> in_turn(const std::vector<std::function<Sample()>>& commands, int runs) {
  std::vector<double> medians;
  for (const std::vector<Sample>& s : take_turns(commands, runs)) medians.push_back(median_ms(s));
  return medians;
}

// Makes an input file in a child process, so that this process stays small.
inline std::size_t make_input(const std::string& path, const std::function<std::string()>& maker) {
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
  return static_cast<std::size_t>(std::filesystem::file_size(path));
}

}  // namespace tq::bench
