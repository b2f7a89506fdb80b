// Where a request ends in the bytes a connection has received, told before
// any worker takes it: the head ends at its first empty line, and a body
// with a Content-Length of at most `maxBody` bytes is part of it. A body of
// another kind (chunked, or longer than the server takes) is left to the
// worker, which reads it under its own time bound or refuses it.
#pragma once

#include <cstddef>
#include <string_view>

namespace qz::serve {

struct RequestFraming {
  enum class State { incomplete, complete, headTooLarge };
  State state = State::incomplete;
  bool headDone = false;  // the head is in; waiting for the body
};

RequestFraming frameRequest(std::string_view received, std::size_t maxHead, std::size_t maxBody);

}  // namespace qz::serve
