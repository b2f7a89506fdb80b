// The one rule for "would writing this output write that input?", used
// where a program refuses an output before it writes (QZMAIN) and where a
// module opens its output device.
#pragma once

#include <string>
#include <vector>

namespace qz {

// True when writing `output` would write `input`: the same file by its
// identity, whatever the names or links (`input` found in any letter case,
// as the modules open the client's files), or, whether or not the files
// exist yet, names that differ only in the letter case of A-Z in the same
// folder (by the folder's identity, or by its full path while it does not
// exist).
bool outputWouldWrite(const std::string& output, const std::string& input);

// The first of `inputs` that writing `output` would write, by the same
// rule, the output looked at once for all of them; null when none.
const std::string* firstInputWritten(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace qz
