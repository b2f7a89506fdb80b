// Prints the notepad's lines through the form page in constant memory, the
// bytes exactly as one item per line would give them.
//
// A line is handed over in pieces of any size. On a device with a line
// width the pieces are cut into pieces of that width, each printed as one
// item: the line width then breaks a long line where it would break it
// whole. On a device without a width (a file) nothing is ever broken, and
// the pieces are printed as they come; the output channel gathers them into
// large writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/form_page.h"

namespace qz {

class NotepadPrinter {
 public:
  // `page` must outlive the printer and have its output device open; flush
  // before anything else is printed on it.
  explicit NotepadPrinter(FormPage& page);

  void lineBytes(std::string_view bytes);  // more of the current line
  void endLine();                          // the current line ends (CR LF)
  void pageEnd();                          // a form feed, no line end
  void flush();                            // what is held goes to the channel

 private:
  FormPage& page_;
  const std::size_t width_;  // 0: none
  std::string piece_;          // with a width: the current piece, at most width bytes
};

}  // namespace qz
