#include "platform/textreader.h"

#include <algorithm>
#include <cstring>

#include "platform/syserror.h"

namespace tq {

namespace {
constexpr char ctrl_z = 26;
constexpr char cr = 13;

// What a byte is to the token reader, as a table: a bucket file is mostly the blanks
// that fill its words. A carriage return, dropped from any text, is neither part of a
// token nor the end of one, wherever the reader left it in place.
enum ByteKind : unsigned char { part, white_space, carriage_return };
constexpr std::array<ByteKind, 256> kinds = [] {
  std::array<ByteKind, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = is_white(c) ? white_space : part;
  t[cr] = carriage_return;
  return t;
}();
ByteKind kind_at(const char* p) { return kinds[static_cast<unsigned char>(*p)]; }

// Removes the carriage returns from buf[0, len) and returns the length left. Text with
// CR LF line ends has one in every line, so the stretches between them are found with
// memchr and moved whole rather than byte by byte.
std::size_t drop_cr(char* buf, std::size_t len) {
  const char* const end = buf + len;
  char* out = static_cast<char*>(std::memchr(buf, cr, len));
  if (!out) return len;
  for (const char* in = out + 1;;) {
    const char* next = static_cast<const char*>(std::memchr(in, cr, static_cast<std::size_t>(end - in)));
    const char* stop = next ? next : end;
    std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    if (!next) break;
    in = next + 1;
  }
  return static_cast<std::size_t>(out - buf);
}
}  // namespace

void TextReader::open(const OutputFile& held) {
  close();
  held_ = &held;
  held_at_ = 0;
  start_reading(true);
}

void TextReader::start_reading(bool keep_cr) {
  pos_ = end_ = 0;
  ended_ = failed_ = false;
  reason_.clear();
  keep_cr_ = keep_cr;
  file_left_ = UINT64_MAX;
}

void TextReader::leave_out_unfinished_line(std::uint64_t size, std::size_t line_chars) {
  std::array<char, 64> end{};
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min(end.size(), unfinished_line_window(line_chars)), size));
  if (want > 0 && !read_tail(size, end.data(), want)) {
    reason_ = last_error_text();
    failed_ = ended_ = true;
    return;
  }
  file_left_ = size - unfinished_line(std::string_view(end.data(), want), size, line_chars);
}

std::size_t TextReader::fetch(char* into, std::size_t room) {
  if (held_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, held_->size() - held_at_));
    if (want == 0) return 0;
    if (!held_->read_at(held_at_, into, want)) {
      reason_ = last_error_text();
      failed_ = true;
      return 0;
    }
    held_at_ += want;
    return want;
  }
  if (!from_memory_) {
    if (file_left_ == 0) return 0;
    const std::size_t got = read_file(into, static_cast<std::size_t>(std::min<std::uint64_t>(room, file_left_)));
    if (file_left_ != UINT64_MAX) file_left_ -= got;
    return got;
  }
  const std::size_t n = std::min(room, mem_.size());
  std::memcpy(into, mem_.data(), n);
  mem_.remove_prefix(n);
  return n;
}

bool TextReader::refill() {
  pos_ = end_ = 0;
  while (!ended_ && end_ == 0) {
    const std::size_t got = fetch(buf_.data(), buf_data);
    if (got == 0) {
      ended_ = true;
      break;
    }
    const char* stop = static_cast<const char*>(std::memchr(buf_.data(), ctrl_z, got));
    const std::size_t len = stop ? static_cast<std::size_t>(stop - buf_.data()) : got;
    if (stop) ended_ = true;
    end_ = keep_cr_ ? len : drop_cr(buf_.data(), len);
  }
  std::memset(buf_.data() + end_, 0, chunk_slack);  // the NUL the chunk's readers rely on
  return end_ > 0;
}

// Works on the buffer a stretch at a time, with the position in a local: a byte stored
// into out could otherwise be taken to change it. The white space that ends the token
// is consumed with it, as a read of one character at a time would.
std::size_t TextReader::token(std::span<char> out) {
  std::size_t len = 0;
  bool started = false;
  while (pos_ < end_ || refill()) {
    const char* p = buf_.data() + pos_;
    const char* const stop = buf_.data() + end_;
    if (!started) {
      // A bucket file fills every word out with blanks: pass them eight at a time.
      static constexpr char eight_blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      while (stop - p >= 8 && std::memcmp(p, eight_blanks, 8) == 0) p += 8;
      while (p != stop && kind_at(p) != part) ++p;
      started = p != stop;
    }
    for (ByteKind k; p != stop && (k = kind_at(p)) != white_space; ++p) {
      if (k == carriage_return) continue;
      if (len < out.size()) out[len] = *p;
      ++len;
    }
    pos_ = static_cast<std::size_t>(p - buf_.data());
    if (p != stop) {
      ++pos_;
      return len;
    }
  }
  return len;
}

}  // namespace tq
