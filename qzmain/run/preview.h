// The print preview of a run: the printed file rendered by QZVIEW.
#pragma once

#include <string>

namespace qz::run {

// Renders the printed file with the QZVIEW beside QZMAIN into previewPath,
// with the printer codes of the run's state. False when QZVIEW could not be
// started (said on standard error) or did not end normally (it says why).
bool renderPreview(const std::string& printedPath, const std::string& statePath,
                   const std::string& previewPath);

}  // namespace qz::run
