// How a platform call that can fail says so: the one convention of
// platform/.
//
// The call returns a struct of its own (OpenedDevice, DeviceWrite,
// ProcessStart, ...) holding what it produces and, beside it,
//   int errorNumber   0 when the call did what it says, else the package's
//                     error number for the failure (platform/error_numbers.h);
//   std::string detail  what failed, in words fit for a report ("cannot
//                     open X"); empty when all is well (a call whose
//                     failures its caller words, DeviceWrite, has none);
// and, where a caller must tell one cause from another, int osError, the
// errno behind the failure (0 for none). What the call produces means
// something only when errorNumber is 0, unless the call says otherwise
// (DeviceWrite counts the bytes taken before a fault). A call that produces
// nothing besides returns Status. No platform call reports a failure through
// errno, -1, a bare number or an empty text; a question that may rightly have
// no answer (a text with no CP437 form) returns std::optional.
#pragma once

#include <string>

namespace qz {

struct Status {
  int errorNumber = 0;
  std::string detail;
  bool ok() const { return errorNumber == 0; }
};

}  // namespace qz
