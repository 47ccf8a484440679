#include "book/lettermerge.h"

#include <algorithm>
#include <array>

#include "common/crew.h"
#include "book/sizes.h"
#include "common/failure.h"
#include "indexfile/merge.h"
#include "platform/files.h"
#include "platform/inputfile.h"
#include "platform/syserror.h"

namespace tq {

namespace {

// A working file that cannot be read back fails the index: the message names the index,
// as the file itself is gone once the run ends.
[[noreturn]] void fail_read(const std::string& target, const std::string& reason) {
  throw Failure("cannot write " + target + ": " + reason, 1);
}

}  // namespace

Stretch merge_into(std::span<const Stretch> group, const std::string& path, const std::string& target,
                   std::array<std::uint64_t, word_groups + 1>* group_at) {
  // Files this run wrote itself: merged as ranges, without a checking pass.
  std::vector<InputFile> files(group.size());
  std::vector<MergeRange> ranges;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const InputFile* file = group[i].file;
    if (!file) {
      if (!files[i].open(group[i].path)) fail_read(target, files[i].reason());
      file = &files[i];
    }
    ranges.push_back(MergeRange{group[i].path, file, group[i].begin, group[i].end});
  }
  WorkFile out;
  const auto fail_write = [&] { throw Failure("cannot write " + target + ": " + out.reason(), 1); };
  if (!out.create(path)) fail_write();
  std::string lines;
  std::uint64_t written = 0;
  std::size_t next_group = 0;  // the first group whose start is not yet known
  merge_ranges(ranges, [&](std::string_view line) {
    if (group_at) {
      const std::size_t g = line.size() > 1 ? word_group(line[0], line[1]) : 0;
      for (; next_group <= g; ++next_group) (*group_at)[next_group] = written + lines.size();
    }
    lines += line;
    if (lines.size() < write_bytes) return;
    if (!out.write(lines)) fail_write();
    written += lines.size();
    lines.clear();
  });
  if (!out.write(lines) || !out.close()) fail_write();
  written += lines.size();
  if (group_at) {
    for (; next_group <= word_groups; ++next_group) (*group_at)[next_group] = written;
  }
  return Stretch{path, 0, written, true};
}

namespace {

std::string merge_name(const WorkDir& dir, std::size_t share, int round, std::size_t group) {
  return dir.file("merge-" + std::to_string(share) + "-" + std::to_string(round) + "-" + std::to_string(group) + ".tql");
}

}  // namespace

Stretch merge_share(std::size_t share, std::vector<Stretch> stretches, const WorkDir& dir, const std::string& target) {
  for (int round = 0; stretches.size() > 1; ++round) {
    const bool last = stretches.size() <= merge_fan_in;
    std::vector<Stretch> next;
    for (std::size_t at = 0; at < stretches.size(); at += merge_fan_in) {
      const std::span<const Stretch> group =
          std::span(stretches).subspan(at, std::min(merge_fan_in, stretches.size() - at));
      if (group.size() == 1) {
        next.push_back(group[0]);
        continue;
      }
      const std::string name = last ? dir.file("share-" + std::to_string(share) + ".tql") : merge_name(dir, share, round, at);
      next.push_back(merge_into(group, name, target));
      // A merge's own file is merged only once: its disk space goes back at once.
      for (const Stretch& s : group) {
        if (s.made_here) (void)delete_file(s.path);
      }
    }
    stretches = std::move(next);
  }
  return stretches.empty() ? Stretch{} : stretches.front();
}

namespace {

// The bytes of a stretch of a file, a buffer at a time, each piece with how many of the
// stretch's bytes came before it.
void read_pieces(const Stretch& s, std::vector<char>& buffer, const std::string& target,
                 const std::function<void(std::string_view piece, std::uint64_t done)>& take) {
  InputFile in;
  if (!in.open(s.path)) fail_read(target, in.reason());
  for (std::uint64_t at = s.begin; at < s.end;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), s.end - at));
    const auto got = in.read_at(at, std::span<char>(buffer.data(), want));
    if (!got) fail_read(target, last_error_text());
    if (*got == 0) fail_read(target, "a working file ended early");
    take(std::string_view(buffer.data(), *got), at - s.begin);
    at += *got;
  }
}

}  // namespace

void copy_stretches(const std::vector<Stretch>& stretches, const std::string& target,
                    const std::function<void(std::string_view)>& out) {
  std::vector<char> buffer(write_bytes);
  // Letters held in memory go out gathered up to write_bytes, a bigger one as it is.
  std::string held;
  const auto flush_held = [&] {
    if (!held.empty()) out(held);
    held.clear();
  };
  for (const Stretch& s : stretches) {
    if (s.path.empty() && held.size() + s.held.size() < write_bytes) {
      held += s.held;
      continue;
    }
    flush_held();
    if (s.path.empty()) {
      out(s.held);
      continue;
    }
    read_pieces(s, buffer, target, [&](std::string_view bytes, std::uint64_t) { out(bytes); });
  }
  flush_held();
}

namespace {

// One stretch to out at `at`, through buffer.
void copy_to(const Stretch& s, const WorkFile& out, std::uint64_t at, std::vector<char>& buffer,
             const std::string& output, const std::string& target) {
  std::string reason;
  const auto put = [&](std::string_view bytes, std::uint64_t where) {
    if (!out.write_at(where, bytes, reason)) throw Failure("cannot write " + output + ": " + reason, 1);
  };
  if (s.path.empty()) return put(s.held, at);
  read_pieces(s, buffer, target, [&](std::string_view bytes, std::uint64_t done) { put(bytes, at + done); });
  // A merge's own file is read no more: its space goes back now, apart from the others'.
  if (s.made_here) (void)delete_file(s.path);
}

}  // namespace

void write_stretches(const std::vector<Stretch>& stretches, const std::string& path, const std::string& output,
                     const std::string& target, unsigned threads) {
  WorkFile out;
  if (!out.create(path)) throw Failure("cannot write " + output + ": " + out.reason(), 1);
  std::vector<std::uint64_t> at(stretches.size() + 1);
  for (std::size_t k = 0; k < stretches.size(); ++k) at[k + 1] = at[k] + (stretches[k].end - stretches[k].begin);
  run_at_once(stretches.size(), std::min(threads, copy_jobs), [&](std::size_t k) {
    std::vector<char> buffer(write_bytes);
    copy_to(stretches[k], out, at[k], buffer, output, target);
  });
  if (!out.close()) throw Failure("cannot write " + output + ": " + out.reason(), 1);
}

}  // namespace tq
