#pragma once
// The lists a user names beside a text or its index files, read whole: the omit file
// and tqprint's terms file. Which omit list a run uses is decided here alone, for tqbook
// and tqprint alike.
#include <optional>
#include <string>

#include "platform/fileid.h"

namespace tq {

struct ListFile {
  std::string name;          // as messages name it
  std::optional<FileId> id;  // for the check that the output is not onto it
  std::string text;
  bool built_in = false;     // the project's omit list, built into the program
};

// The whole file given; nothing when none is. keep_cr: the carriage returns kept, for a
// reader that takes only those before a line feed as part of a line end. A file that
// cannot be opened or read whole ends the run with a message naming it: part of a list
// would index words the user meant to leave out.
ListFile read_list_file(const std::optional<std::string>& given, bool keep_cr = false);

// The omit list: the file --omit names, else TALQUILL.OMT in the current directory, else,
// when there is none there, the list built in.
ListFile read_omit_file(const std::optional<std::string>& given);

}  // namespace tq
