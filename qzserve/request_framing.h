// Where a request ends in the bytes a connection has received, told before
// any worker takes it: the head ends at its first empty line, and a body
// with a Content-Length of at most `maxBody` bytes is part of it. So a
// worker only ever reads bytes that are there. A request whose head is
// larger than `maxHead`, whose body is larger than `maxBody`, comes in
// chunks (a browser's form never does) or has a length that is no number
// is refused before a worker sees it, with the status that says why.
#pragma once

#include <cstddef>
#include <string_view>

namespace qz::serve {

struct RequestFraming {
  enum class State { incomplete, complete, refused };
  State state = State::incomplete;
  bool headDone = false;  // the head is in (waiting for the body, when incomplete)
  int refusal = 0;        // when refused: 431, 413, 411 or 400
};

RequestFraming frameRequest(std::string_view received, std::size_t maxHead, std::size_t maxBody);

}  // namespace qz::serve
