/*
 * Compares an output path with each input in turn and throws at the first match, so returning
 * means that none matched. clientFilesOf gives a client's paths in the form that check takes.
 */
#include "clientfiles/same_file.h"

#include "frame/client_files.h"
#include "description/client_description.h"
#include "errors/refusal.h"
#include "platform/same_file.h"

namespace qz {
void refuseOutputOnInput(const std::string& output, const std::string& what,
                         const std::vector<std::string>& inputs) {
  // An empty input stands for no file and is skipped.
  for (const std::string& input : inputs)
    if (!input.empty() && outputWouldWrite(output, input))
      throw Refusal(what + " " + output + " is " + input +
                             ", which the run reads: choose another name (nothing was written)");
}

std::vector<std::string> clientFilesOf(const std::string& baseName) {
  return {directoryPath(baseName), returnDataPath(baseName), notepadPath(baseName),
          savedStatePath(baseName)};
}

}  // namespace qz
