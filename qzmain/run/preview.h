// The print preview of a run: the printed file rendered by QZVIEW.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace qz::run {

// Renders the printed file with the QZVIEW beside QZMAIN into previewPath,
// with the printer codes of the run's state. False when QZVIEW could not be
// started (said on standard error) or did not end normally (it says why).
bool renderPreview(const std::string& printedPath, const std::string& statePath,
                   const std::string& previewPath);

// The files a preview made since `since` (a CLOCK_REALTIME time): OUT.pdf,
// OUT.png for one page, OUT-1.png, OUT-2.png, ... for several.
std::vector<std::string> previewFilesWritten(const std::string& previewPath, const timespec& since);

}  // namespace qz::run
