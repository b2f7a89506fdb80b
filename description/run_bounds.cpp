/*
 * Measures a client before a run and throws a Refusal when it would not fit what the modules read.
 * The client files are checked by their byte size, and the state by the size of its serialized
 * text. Both checks return silently when the size is within the bound, the bound itself included,
 * and neither changes its input.
 */
#include "description/run_bounds.h"

#include <nlohmann/json.hpp>

#include "frame/client_files.h"
#include "description/client_description.h"

namespace qz {
namespace {

void checkSize(const std::string& file, long long size, long long most, const std::string& what) {
  if (size <= most) return;
  throw Refusal("the " + file + " would be " + std::to_string(size) + " bytes, more than the modules read (at most " +
                         std::to_string(most) + "): " + what);
}

}  // namespace

void checkClientFileBounds(const ClientFiles& files) {
  const auto size = [](const std::string& bytes) { return static_cast<long long>(bytes.size()); };
  checkSize("directory (.FOR)", size(files.directory), maxClientFileBytes(kDirectoryRecordLength),
            "give at most " + std::to_string(kMaxClientFileRecords - 1) + " forms");
  checkSize("return data (.CLI)", size(files.returnData), maxClientFileBytes(kReturnRecordLength),
            "give at most " + std::to_string(kMaxClientFileRecords) + " records");
  if (files.notepad) checkSize("notepad (.Not)", size(*files.notepad), kMaxNotepadBytes, "shorten \"notepad\"");
}

void checkStateBounds(const SharedState& values, const std::string& from) {
  const std::string text = serializeSharedState(values);
  // The room is 256 << 10, or 262144 bytes, taken off the limit because the run adds its own
  // values to this text later.
  const long long most = kMaxStateFileBytes - kRunStateRoom;
  if (static_cast<long long>(text.size()) <= most) return;
  // The longest value is the one to shorten.
  const nlohmann::json parsed = nlohmann::json::parse(text);
  // Sizes are those of each value's JSON text without its key. On a tie the first one met stays,
  // since only a greater size replaces it.
  std::string longest;
  std::size_t longestSize = 0;
  for (auto it = parsed.begin(); it != parsed.end(); ++it)
    if (const std::size_t n = it.value().dump().size(); n > longestSize) {
      longest = it.key();
      longestSize = n;
    }
  throw Refusal("the state of " + from + " would make a run's state file of " +
                         std::to_string(text.size()) + " bytes, more than a module reads (at most " +
                         std::to_string(most) + " with room for the run's own values): shorten \"state." +
                         longest + "\" (" + std::to_string(longestSize) + " bytes)");
}

}  // namespace qz
