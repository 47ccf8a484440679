/*
 * Runs a program under strace, keeps from the trace the system calls that touch its own output
 * files, and later makes those calls again without the program, timing them. Recording follows
 * descriptors: an open or dup of an output file adds its number to a set, a close takes it out,
 * and other calls count only while their descriptor is in the set. The replay needs the list in
 * recorded order, since each call relies on descriptors that earlier ones opened, and it maps
 * recorded numbers to its own.
 */
#include "filecalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace tq::bench {

namespace {

namespace fs = std::filesystem;

// The quoted name that follows the first quote of a call's line.
std::string quoted_name(const std::string& line) {
  const std::size_t open = line.find('"');
  // Without a first quote, open + 1 wraps to 0; this search then does no harm, as the next line
  // tests open before using either position.
  const std::size_t close = line.find('"', open + 1);
  return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

long result_of(const std::string& line) {
  // The last " = " is the one before the result; an earlier one may be part of the data a write
  // shows.
  const std::size_t eq = line.rfind(" = ");
  return eq == std::string::npos ? -1 : std::strtol(line.c_str() + eq + 3, nullptr, 10);
}

// `write(5, ...` gives 5. A word such as AT_FDCWD has no digits and gives 0, so the caller keeps
// openat and unlink away from the descriptor test.
long first_number(const std::string& line) {
  return std::strtol(line.c_str() + line.find('(') + 1, nullptr, 10);
}

// The number after the last comma before the closing parenthesis, and the one before it.
std::vector<long> last_numbers(const std::string& line, int count) {
  const std::size_t paren = line.rfind(')');
  std::vector<long> found;
  std::size_t at = paren;
  for (int i = 0; i < count; ++i) {
    // Starting one before the last hit keeps it from being found again. With count 2, `pread64(5,
    // "ab"..., 4096, 8192)` finds 8192, then puts 4096 in front: {4096, 8192}.
    at = line.rfind(", ", at - 1);
    if (at == std::string::npos) return {};
    found.insert(found.begin(), std::strtol(line.c_str() + at + 2, nullptr, 10));
  }
  return found;
}

int open_flags(const std::string& line) {
  int flags = 0;
  if (line.find("O_RDWR") != std::string::npos) flags |= O_RDWR;
  if (line.find("O_WRONLY") != std::string::npos) flags |= O_WRONLY;
  if (line.find("O_CREAT") != std::string::npos) flags |= O_CREAT;
  if (line.find("O_APPEND") != std::string::npos) flags |= O_APPEND;
  if (line.find("O_NOFOLLOW") != std::string::npos) flags |= O_NOFOLLOW;
  if (line.find("O_NONBLOCK") != std::string::npos) flags |= O_NONBLOCK;
  return flags | O_CLOEXEC;
}

bool starts(const std::string& line, const char* call) { return line.rfind(call, 0) == 0; }

FileCall call_of(FileCall::Kind kind, int fd) {
  FileCall c{};
  c.kind = kind;
  c.fd = fd;
  return c;
}

}  // namespace

std::optional<std::vector<FileCall>> record_file_calls(const std::string& talquill, const std::string& file) {
  const std::string log = "filecalls.log";
  const std::string command = "strace -qq -e trace=openat,newfstatat,fstat,write,pread64,dup,close,unlink -o " + log +
                              " " + talquill + " " + file + " >/dev/null 2>&1";
  // strace passes on the exit status of the program it runs, so a failed run gives no calls
  // either, not just a missing strace.
  if (std::system(command.c_str()) != 0) return std::nullopt;
  // The dot keeps longer names out: for /tmp/c1.txt the stem is "c1.", which c10.tql does not
  // start with. A name logged with a directory in front does not match.
  const std::string stem = fs::path(file).stem().string() + ".";
  std::vector<FileCall> calls;
  std::set<int> outputs;  // the run's descriptors of its output files
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const long result = result_of(line);
    if (starts(line, "openat(") && quoted_name(line).rfind(stem, 0) == 0 && result >= 0) {
      FileCall c = call_of(FileCall::open, static_cast<int>(result));
      c.name = quoted_name(line);
      c.flags = open_flags(line);
      calls.push_back(c);
      outputs.insert(static_cast<int>(result));
    } else if (starts(line, "unlink(") && quoted_name(line).rfind(stem, 0) == 0) {
      FileCall c = call_of(FileCall::unlink, -1);
      c.name = quoted_name(line);
      calls.push_back(c);
    } else if (!starts(line, "openat(") && !starts(line, "unlink(") && outputs.count(static_cast<int>(first_number(line)))) {
      const int fd = static_cast<int>(first_number(line));
      if (starts(line, "write(")) {
        FileCall c = call_of(FileCall::write, fd);
        // Taken from the call's result, while a pread's size comes from its arguments.
        c.size = result;
        calls.push_back(c);
      } else if (starts(line, "pread64(")) {
        const std::vector<long> n = last_numbers(line, 2);
        FileCall c = call_of(FileCall::pread, fd);
        if (n.size() == 2) {
          c.size = n[0];
          c.offset = n[1];
          calls.push_back(c);
        }
      } else if (starts(line, "newfstatat(") || starts(line, "fstat(")) {
        calls.push_back(call_of(FileCall::fstat, fd));
      } else if (starts(line, "dup(") && result >= 0) {
        FileCall c = call_of(FileCall::dup, static_cast<int>(result));
        c.from = fd;
        calls.push_back(c);
        // The copy has to be followed too, or calls made through it would be missed.
        outputs.insert(static_cast<int>(result));
      } else if (starts(line, "close(")) {
        calls.push_back(call_of(FileCall::close, fd));
        // The kernel may give this number to the next file opened, which need not be an output
        // file.
        outputs.erase(fd);
      }
    }
  }
  fs::remove(log);
  return calls;
}

double replay_file_calls(const std::vector<FileCall>& calls) {
  std::map<int, int> fds;  // the run's descriptor to this replay's
  // Stands in for the recorded data, which is not kept; its size caps each replayed write and read
  // at 1,048,576 bytes.
  static char bytes[1 << 20];
  const auto start = std::chrono::steady_clock::now();
  for (const FileCall& c : calls) {
    switch (c.kind) {
      case FileCall::open:
        // A recorded number that was closed and used again simply gets its new descriptor here.
        fds[c.fd] = ::open(c.name.c_str(), c.flags, 0666);
        break;
      case FileCall::fstat: {
        struct stat st;
        ::fstat(fds[c.fd], &st);
        break;
      }
      case FileCall::write:
        if (::write(fds[c.fd], bytes, std::min(sizeof bytes, static_cast<std::size_t>(c.size))) < 0) {
          std::perror("replayed write");
        }
        break;
      case FileCall::pread:
        // pread leaves the file position alone, so the writes that follow still land where they
        // did in the run.
        if (::pread(fds[c.fd], bytes, std::min(sizeof bytes, static_cast<std::size_t>(c.size)), c.offset) < 0) {
          std::perror("replayed read");
        }
        break;
      case FileCall::dup:
        fds[c.fd] = ::dup(fds[c.from]);
        break;
      case FileCall::close:
        ::close(fds[c.fd]);
        break;
      case FileCall::unlink:
        ::unlink(c.name.c_str());
        break;
    }
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

}  // namespace tq::bench
