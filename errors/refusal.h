// A request refused before anything is written: the arguments, a client
// description, the client's files, or a folder, lock or device the request
// needs cannot be used. what() says what and where, in words fit for the
// user. A program ends on it with kRefusedStatus; a failure once the
// request is under way is a RunTimeError (errors/run_time_error.h).
#pragma once

#include <stdexcept>

namespace qz {

inline constexpr int kRefusedStatus = 2;  // nothing was written or run

class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qz
