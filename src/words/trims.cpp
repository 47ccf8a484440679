/*
 * Shortens or tests a word where it lies, going by its NUL alone, so a std::string's own size is
 * stale after a cut.
 */
#include "words/trims.h"

#include <cstring>
#include <initializer_list>

namespace tq {

void cut_contr(char* compilestr) {
  const std::size_t len = std::strlen(compilestr);
  if (len < 2) return;
  char* contr_ptr = compilestr + len - 2;
  for (const char* ending : {"RE", "LL", "VE", "NT"}) {
    if (std::strcmp(contr_ptr, ending) == 0) {
      *contr_ptr = '\0';
      return;
    }
  }
  // Now the last letter alone: HED becomes HE.
  ++contr_ptr;
  if (*contr_ptr == 'M' || *contr_ptr == 'D') *contr_ptr = '\0';
}

int isroman(const char* string) {
  for (; *string != '\0'; ++string) {
    if (*string != 'I' && *string != 'V' && *string != 'X') return 0;
  }
  return 1;
}

}  // namespace tq
