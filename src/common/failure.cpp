/*
 * Rethrows the exception being handled to sort it by type; outside a catch, that bare throw would
 * terminate the program.
 */
#include "common/failure.h"

#include <new>

namespace tq {

Failure current_failure() {
  try {
    throw;
  } catch (const Failure& f) {
    return f;
  } catch (const std::bad_alloc&) {
    return Failure("out of memory", 1);
  } catch (const std::exception& e) {
    return Failure(std::string("unexpected error: ") + e.what(), 1);
  } catch (...) {
    return Failure("unexpected error", 1);
  }
}

}  // namespace tq
