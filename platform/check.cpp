/*
 * Reports a fault on standard error, then aborts.
 */
#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

namespace qz {

void programmingError(std::string_view message, std::source_location where) {
  // The precision bounds the read, as a string_view need not end in a null.
  std::fprintf(stderr, "programming error: %.*s (%s:%u)\n", static_cast<int>(message.size()),
               message.data(), where.file_name(), static_cast<unsigned>(where.line()));
  std::abort();
}

}  // namespace qz
