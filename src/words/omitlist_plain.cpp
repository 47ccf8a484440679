#include "words/omitlist_plain.h"

#include <cstring>

namespace tq {

// The list is in the byte order strcmp compares in.
int isarticle(const OmitList& list, const char* string) {
  int top = 0;
  int bottom = list.artc_count - 1;
  while (top <= bottom) {
    const int middle = (top + bottom) / 2;
    const int order = std::strcmp(string, list.article[static_cast<std::size_t>(middle)].data());
    if (order < 0) {
      bottom = middle - 1;
    } else if (order > 0) {
      top = middle + 1;
    } else {
      return 1;
    }
  }
  return 0;
}

}  // namespace tq
