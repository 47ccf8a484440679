#pragma once
// The run settings: set once from the command line, read by every phase.
#include <cstdint>
#include <string>

namespace tq {

struct RunSettings {
  std::string readfname;     // the source path exactly as typed
  std::string holdfname;     // base name of every output file (at most 8 characters)
  std::string destdrivedir;  // drive and directory of the output files; empty: current directory
  std::uint16_t pageno = 1;  // first page; shown as a signed 16-bit number
  std::int16_t linesperpage = 0;  // meaningful only while lines_flag is set
  bool lines_flag = false;
  bool page_messages = true;  // the scan shows each page it begins on the console
};

}  // namespace tq
