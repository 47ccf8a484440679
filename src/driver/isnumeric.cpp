/*
 * Tests each character by itself, whatever the order, so "1-2" passes.
 */
#include "driver/isnumeric.h"

namespace tq {

std::int16_t isnumeric(std::string_view num) {
  for (const char c : num) {
    if (c != '-' && c != '.' && (c < '0' || c > '9')) return 0;
  }
  return 1;
}

}  // namespace tq
