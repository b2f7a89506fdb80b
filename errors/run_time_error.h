// The one exception type by which a failing step reaches the module's error
// handler: the error's number in the package's numbering and the line label
// of the step that failed.
#pragma once

#include <stdexcept>
#include <string>

// The error numbers (err::k...) and the errno map live with the platform,
// which returns the same numbers.
#include "platform/error_numbers.h"

namespace qz {

class RunTimeError : public std::runtime_error {
 public:
  // The line label is the one in force where the error is raised (see
  // LineLabel); `detail` says what failed, for the record on standard error.
  explicit RunTimeError(int number, const std::string& detail = {});

  int number() const { return number_; }
  int lineLabel() const { return lineLabel_; }

  // Set once a handler has offered its retry and the user declined, so that
  // an enclosing retry scope passes the error on instead of asking again.
  bool declined() const { return declined_; }
  void markDeclined() const { declined_ = true; }

 private:
  int number_;
  int lineLabel_;
  mutable bool declined_ = false;
};

// Attaches a line label to the steps run while it lives; errors raised in
// them carry it. Labels nest; the innermost holds.
class LineLabel {
 public:
  explicit LineLabel(int label);
  ~LineLabel();
  LineLabel(const LineLabel&) = delete;
  LineLabel& operator=(const LineLabel&) = delete;

 private:
  int previous_;
};

}  // namespace qz
