// Prints the notepad's lines onto the output channel in constant memory, the
// bytes exactly as one item per line would give them.
//
// A line is handed over in pieces of any size. On a channel with a line
// width the pieces are cut into rows of that width, each a channel item: the
// channel's width rule then breaks a long line where it would break it
// whole. On a channel without a width (a file) nothing is ever broken, and
// the pieces go to the channel as they come; the channel gathers them into
// large writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/output_channel.h"

namespace qz {

class NotepadPrinter {
 public:
  // `channel` must outlive the printer; flush before anything else is
  // printed on it.
  explicit NotepadPrinter(OutputChannel& channel);

  void lineBytes(std::string_view bytes);  // more of the current line
  void endLine();                          // the current line ends (CR LF)
  void pageEnd();                          // a form feed, no line end
  void flush();                            // what is held goes to the channel

 private:
  OutputChannel& channel_;
  const std::size_t width_;  // 0: none
  std::string row_;          // with a width: the current row, at most width bytes
};

}  // namespace qz
