// The output channel: a device opened for text, with a line width.
//
// The channel counts the characters of the current line, control texts
// included, against the line width: an item that would carry a line holding
// characters beyond the width starts a new line; an item longer than the
// whole width is broken after every width characters. A line ends with CR LF.
//
// Output is gathered and sent to the device in large pieces: when 64 KiB
// are held, at flush() (before a screen pause or a report) and at close; on
// a printer, a print command and the screen at each form feed too, so that
// a page reaches the device once it is printed, and on the screen at each
// line end. A plain file needs neither: its pages go out 64 KiB at a time.
// A page counts (formFeeds) once the device has taken its form feed. When
// the device fails,
// the handler's retry (the printer prompt) sends the bytes from the first
// one the device did not accept, so nothing is printed twice and nothing is
// lost; bytes the user gave up on are dropped.
//
// When the screen's output goes into a pipe whose reader has gone, the
// channel throws ReaderGone, from whichever call sent the bytes: no device
// fault, so no prompt and no report.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/error_handler.h"
#include "platform/output_device.h"

namespace qz {

// The end of the run for a module printing on the screen: nobody reads it.
// Not a RunTimeError, so that no handler retries or reports it.
class ReaderGone : public std::runtime_error {
 public:
  ReaderGone() : std::runtime_error("the screen's reader has gone") {}
};

// When the channel sends what it holds, besides every 64 KiB, flush() and
// close.
enum class Sending {
  eachPage,  // at each form feed: a printer, a print command
  eachLine,  // at each line end and each form feed: the screen
  whenFull,  // nowhere else: a plain file
};

class OutputChannel {
 public:
  // Takes the device. lineWidth 0: the device's default width (which may be
  // none). `handler` may be null: faults then pass straight on as
  // RunTimeErrors; otherwise it is offered each fault first (the printer
  // prompt) and must outlive the channel.
  OutputChannel(std::unique_ptr<OutputDevice> device, int lineWidth, ErrorHandler* handler,
                Sending sending = Sending::eachPage);
  ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Opens the device by name (see openOutputDevice), sending as its kind
  // needs (the screen each line, a printer name each page, a file when
  // full); failures are RunTimeErrors, and nothing is opened then.
  static std::unique_ptr<OutputChannel> open(const std::string& deviceName, int lineWidth,
                                             ErrorHandler* handler,
                                             FileOpening fileOpening = FileOpening::truncate);

  // One item (CP437 text or control text) within the line width.
  void print(std::string_view item);
  void endLine();
  // Pads with blanks so the next item starts at `column` (from 1); a line
  // already past column − 1 is ended first and the new one padded.
  void moveToColumn(int column);
  // A form feed (character 12), no line end after it: an item of the line
  // like any other, within the line width.
  void formFeed();

  int lineLength() const { return lineLength_; }
  // What went through the channel so far: pages (form feeds) and bytes the
  // device took.
  int formFeeds() const { return formFeeds_; }
  long long bytesSent() const { return bytesSent_; }
  int lineWidth() const { return lineWidth_; }
  // Sends what is held to the device; its faults are RunTimeErrors, a
  // reader gone is ReaderGone. Either way what was held is dropped.
  void flush();
  // Sends what is held and closes the device; printing afterwards is error
  // 52. A close that fails (the device lost the last bytes, the print
  // command failed) throws its RunTimeError once, the device closed all the
  // same. The destructor closes too, and drops such a failure and what a
  // failing device does not take.
  void close();

 private:
  void send(std::string_view bytes);

  std::unique_ptr<OutputDevice> device_;
  int lineWidth_;
  ErrorHandler* handler_;
  Sending sending_;
  std::string pending_;  // printed, not yet sent
  // Where in pending_ each page held ends (just past its form feed).
  std::vector<std::size_t> heldPageEnds_;
  int lineLength_ = 0;
  int formFeeds_ = 0;
  long long bytesSent_ = 0;
};

}  // namespace qz
