#pragma once
// Reading a DOS text file: every carriage return is dropped wherever it stands, and the
// first Ctrl-Z ends the data. A read error ends the data too, and is remembered: the
// caller stops the run on it. A bucket file's chunks, and the source's once the scan asks
// for it, keep their carriage returns, so that the bytes are not moved: their readers
// pass over them. Tokens drop them in every mode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/fileid.h"
#include "platform/files.h"

namespace tq {

// Bytes after every chunk that may be read: a NUL, then zeros.
constexpr std::size_t chunk_slack = 16;

class TextReader {
 public:
  // read: a text the user named, read as cat would, a pipe until its writer closes it.
  // bucket: a bucket file read back; it must also allow writing. Its chunks keep their
  // carriage returns.
  enum class Mode { read, bucket };
  enum class Opened { ok, missing, refused, too_many_files };

  TextReader() = default;
  explicit TextReader(std::string_view bytes, Mode mode = Mode::read)
      : mem_(bytes), from_memory_(true), keep_cr_(mode == Mode::bucket) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { close(); }

  // read: false when the file cannot be opened, or is a directory; reason() says why.
  bool open(const std::string& path) { return open(path, Mode::read) == Opened::ok; }
  // bucket: never through a link and never waiting, and only an ordinary file; a name
  // that is missing or a directory is `missing` (no bucket file), anything else refused
  // (too_many_files: no descriptor was left to open it with). line_chars, when not 0:
  // the file holds lines of that many characters and CR LF, and its unfinished last line
  // (files.h: unfinished_line), which a spill into it would cut off, is not read. When
  // its end cannot be read, reading fails at once.
  Opened open(const std::string& path, Mode mode, std::size_t line_chars = 0);
  // bucket, on a bucket file this run holds open and has settled since its last write:
  // read through it from its start, to the length the run made it, not opened again.
  void open(const OutputFile& held);
  void close();
  // From now on the chunks keep their carriage returns (tokens drop them still), for a
  // reader whose caller passes over them itself: the scan of the source.
  void keep_carriage_returns() { keep_cr_ = true; }
  // The open file's identity; none for text in memory.
  std::optional<FileId> file_id() const;

  // The rest of the buffered data, consumed at once; empty at the end of the data.
  // chunk_slack readable bytes that are not part of the data follow it, the first of
  // them a NUL, so that a loop over a run of letters stops at the end without a test of
  // its own, and a step may read a block past the run's last letter.
  std::string_view chunk() {
    if (pos_ == end_ && !refill()) return {};
    std::string_view c(buf_.data() + pos_, end_ - pos_);
    pos_ = end_;
    return c;
  }

  // Hands back the last n bytes of the chunk just taken, to be read again.
  void unread(std::size_t n) { pos_ = n <= pos_ ? pos_ - n : 0; }

  // Skips white space and reads the next white-space-delimited token, keeping at most
  // out.size() of its bytes. Returns the token's full length; 0 when the data ended first.
  // A carriage return is no part of a token and ends none, in every mode.
  std::size_t token(std::span<char> out);

  bool failed() const { return failed_; }
  // The system's reason for the failed open, or for the read error once failed().
  const std::string& reason() const { return reason_; }

 private:
  bool refill();
  void start_reading(bool keep_cr);  // after an open: no data yet, nothing ended
  std::size_t fetch(char* into, std::size_t room);
  std::size_t read_file(char* into, std::size_t room);  // the platform's read
  // The platform's read of a file's end, without moving where read_file goes on.
  bool read_tail(std::uint64_t size, char* into, std::size_t want);
  void leave_out_unfinished_line(std::uint64_t size, std::size_t line_chars);

  static constexpr std::size_t buf_data = 1 << 16;
  // Not cleared: only what a read filled is looked at, and the slack after it.
  std::array<char, buf_data + chunk_slack> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::intptr_t fd_ = -1;  // the platform's descriptor or handle; -1 when closed
  bool ended_ = false;   // end of file, Ctrl-Z or a read error has been met
  bool failed_ = false;  // a read error ended the data
  std::string reason_;
  std::string_view mem_;
  bool from_memory_ = false;
  const OutputFile* held_ = nullptr;  // the held file read through, if any
  std::uint64_t held_at_ = 0;         // where its next read starts
  bool keep_cr_ = false;  // bucket mode: chunks keep their carriage returns
  std::uint64_t file_left_ = UINT64_MAX;  // what read_file may still give
};

// The white space that separates tokens: blank, tab, line feed, vertical tab,
// form feed, carriage return.
constexpr bool is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace tq
