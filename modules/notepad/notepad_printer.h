// Lists the notepad's bytes through the form page as lines, in pages: a
// form feed after every `linesPerPage`-th line. Fed the file block by block
// in constant memory, each block scanned once; the bytes printed are those
// of printing each line as one item and ending it.
//
// A line ends at CR LF, at a CR alone or at an LF alone (each is one line
// end, so files written with any of the three conventions read alike), and
// is printed with CR LF; the end of the file ends a last line that has bytes
// but no line end. Every other byte, NUL included, belongs to the line as it
// is.
//
// On a device with a line width a line is cut into pieces of that width,
// each printed as one item: the line width then breaks a long line where it
// would break it whole. On a device without a width (a file) nothing is
// ever broken, and a run of lines whose ends are CR LF already goes to the
// channel as one item and one line end, their own CR LF within it: the same
// bytes, without a channel call per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/form_page.h"

namespace qz {

class NotepadPrinter {
 public:
  // `page` must outlive the printer and have its output device open, and
  // nothing else may be printed on it until finish().
  NotepadPrinter(FormPage& page, int linesPerPage);

  // The next block of the notepad's bytes.
  void print(std::string_view block);
  // The end of the file: a last line without a line end is ended.
  void finish();

 private:
  void printRuns(const char* at, const char* end);    // without a width
  void printPieces(const char* at, const char* end);  // with one
  void piece(std::string_view bytes);  // more of the current line, cut at the width
  void lineEnded();                    // CR LF printed: counted, the page ended when full

  FormPage& page_;
  const std::size_t width_;  // 0: none
  const int linesPerPage_;
  std::string piece_;  // with a width: the current piece, at most width bytes
  int pageLines_ = 0;
  bool afterCarriageReturn_ = false;  // the last block ended in a CR: an LF next is its partner
  bool insideLine_ = false;           // bytes of an unfinished line were given
};

}  // namespace qz
