// The one error of reading a client description or writing its files:
// what() says where in the description, or which file, and what is wrong.
#pragma once

#include <stdexcept>

namespace qz {

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qz
