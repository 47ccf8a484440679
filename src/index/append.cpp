#include "index/append.h"

#include "common/failure.h"
#include "platform/files.h"

namespace tq {

void append_or_fail(const std::string& path, std::string_view bytes, std::string_view lead,
                    std::size_t line_chars) {
  switch (append_whole(path, bytes, line_chars)) {
    case AppendResult::ok:
      return;
    case AppendResult::cannot_open:
      throw Failure(std::string(lead) + "CANNOT OPEN FILE: " + path, status_cannot_open);
    case AppendResult::cannot_write:
      throw Failure(std::string(lead) + "CANNOT WRITE FILE: " + path, status_cannot_open);
  }
}

}  // namespace tq
