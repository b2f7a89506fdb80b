// A printer that takes rendered pages instead of the module's bytes: a
// device-table entry {"pdf": TARGET}, for the office printers of today that
// know no dot-matrix control codes and no CP437.
//
// The module's bytes are kept in a private spool file. When the device is
// closed, QZVIEW (the program beside the running one) renders them as the
// print preview does into a private PDF, with the printer codes of
// the module's state file (QZVIEW finds it by the modules' own rule,
// $QZSTATE or qzstate.json, in the same environment and folder); the PDF
// then goes to TARGET as a plain entry's bytes would (the standard input of
// "|command", or added to the file), and the spool and the PDF are removed.
// So each device opened, which is each module, gives one PDF; a device
// that was given nothing gives none.
//
// A QZVIEW that fails, or leaves no whole PDF (an empty or a cut one), is a
// device fault (25) reported by the close; so is a target that fails, with
// its own number.
#pragma once

#include <functional>

#include "platform/output_device.h"

namespace qz {

// `openTarget` opens TARGET as a plain entry; it is called at the close,
// once the PDF is made.
OpenedDevice openPdfPrinter(std::function<OpenedDevice()> openTarget);

}  // namespace qz
