#include "platform/workdir.h"

namespace tq {

std::string WorkDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

}  // namespace tq
