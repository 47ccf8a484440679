/*
 * Serves reads from files held in memory: open finds the file and keeps a descriptor for it in
 * fd_, through which read_file, read_tail, file_id and close reach it.
 */
#include <cstring>

#include "platform/memory_wasm.h"
#include "platform/textreader.h"

namespace tq {

TextReader::Opened TextReader::open(const std::string& path, Mode mode, std::size_t line_chars) {
  close();
  auto f = memory::find(path);
  if (!f) {
    reason_ = memory::missing_reason(path);
    return mode == Mode::bucket && !memory::is_directory(path) ? Opened::missing : Opened::refused;
  }
  // Taken first, because f is moved from on the next line.
  const std::uint64_t size = f->bytes.size();
  fd_ = memory::open(std::move(f));
  start_reading(mode == Mode::bucket);
  if (mode == Mode::bucket && line_chars > 0) leave_out_unfinished_line(size, line_chars);
  return Opened::ok;
}

bool TextReader::read_tail(std::uint64_t size, char* into, std::size_t want) {
  const memory::Open* o = memory::opened(fd_);
  // A want above size would wrap the subtraction below; with size 10 and want 4, bytes 6 to 9 are
  // copied.
  if (!o || size > o->file->bytes.size() || want > size) return false;
  std::memcpy(into, o->file->bytes.data() + (size - want), want);
  return true;
}

void TextReader::close() {
  if (fd_ >= 0) memory::close(fd_);
  fd_ = -1;
  held_ = nullptr;
}

std::size_t TextReader::read_file(char* into, std::size_t room) {
  if (fd_ < 0) return 0;
  return memory::read_on(fd_, into, room);
}

std::optional<FileId> TextReader::file_id() const {
  const memory::Open* o = memory::opened(fd_);
  if (!o) return std::nullopt;
  return memory::id_of(*o->file);
}

}  // namespace tq
