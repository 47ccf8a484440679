#pragma once
// The project's omit list, examples/TALQUILL.OMT, built into the programs when they are
// built: what tqbook leaves out when the current directory has no TALQUILL.OMT and no
// --omit names a file.
#include <string_view>

namespace tq {

std::string_view default_omit_text();

}  // namespace tq
