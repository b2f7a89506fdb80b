// The screens of the error handlers: the run-time error box and the printer
// error prompt. Pure drawing and keyboard logic on a Console; the decision of
// which one to show lives in the error handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace qz {

// Reads the message file (CP437 lines, CR LF or LF; a Ctrl-Z ends it) and
// returns the text after column 3 of the first line whose first two
// characters read as the error number (blanks, then digits; two characters
// without a digit match no number), or of the last line when none matches.
// nullopt when the file cannot be read or holds no line. Only a regular
// file of at most kMaxMessageFileBytes is read (a pipe or a device is not
// waited on).
inline constexpr long long kMaxMessageFileBytes = 64 * 1024;
std::optional<std::string> findErrorMessage(const std::string& path, int errorNumber);

// The same from the shipped "error.msg": in the current folder first (any
// letter case), then in the programs' folder. A current folder's
// "error.msg" that is no regular file of that size, or cannot be read, is
// passed over for the programs' one.
std::optional<std::string> findShippedErrorMessage(int errorNumber);

// The box's message lines: the text split at every ":", " At Line" and the
// label (with one leading blank) appended to line 1 when the label is not 0,
// then " In " and the module name. Lines longer than 76 characters are broken
// (at a blank where there is one) so that the box fits the 80 columns, and at
// most 12 lines are kept so that it fits the 25 rows.
std::vector<std::string> buildMessageLines(std::string_view messageText, int lineLabel,
                                           std::string_view moduleName);

// Beeps, draws the framed box with its "Press Return To Continue..." label,
// puts the cursor after the dots and reads one line. messageBoxRow is taken
// as the wanted top row (below 1 or above 25 means 25; otherwise rounded to
// the nearest row; moved up so the box stays on the screen) and ends on the
// bottom row; messageBoxColumn is set to 40 − W / 2. The box is one
// console screen (see Console::beginScreen).
void showRunTimeErrorBox(Console& console, const std::vector<std::string>& lines,
                         float& messageBoxRow, float& messageBoxColumn);

// The printer prompt for errors 24 to 27: beep, the 52-column box at rows 11
// to 15 from column 16, the two hint lines, then keys polled until Return
// (returns true: retry) or Escape (false: abandon). Sets printerMessageTop to
// the first hint line and keyPressed to the key that ended the prompt.
// Without a terminal nothing is drawn and the prompt abandons at once.
bool printerErrorPrompt(Console& console, int errorNumber, std::string& printerMessageTop,
                        std::string& keyPressed);

}  // namespace qz
