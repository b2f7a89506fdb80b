/*
 * Converts the notepad between file bytes and JSON, as an array of lines or as hex.
 * describeNotepad chooses the form that notepadFile can turn back into the same bytes.
 */
#include "description/notepad_description.h"

#include "platform/cp437.h"
#include "errors/refusal.h"
#include "description/description_text.h"
#include "description/hex.h"

namespace qz {

using Json = nlohmann::json;

std::string notepadFile(const Json& notepad) {
  // Hex gives the whole file, so no line ends are added.
  if (notepad.is_object() && notepad.contains("hex")) {
    RecordBytes bytes = descriptionHex(notepad["hex"], "notepad.hex");
    return std::string(bytes.begin(), bytes.end());
  }
  if (!notepad.is_array()) throw Refusal("\"notepad\" must be an array of lines");
  std::string text;
  for (std::size_t i = 0; i < notepad.size(); ++i)
    text += descriptionText(notepad[i], "notepad[" + std::to_string(i) + "]") + "\r\n";
  return text;
}

Json describeNotepad(const std::string& file) {
  Json lines = Json::array();
  std::string::size_type start = 0;
  while (start < file.size()) {
    std::string::size_type end = file.find("\r\n", start);
    // One unended tail makes the whole file hex, dropping the lines gathered so far, because
    // notepadFile would add a CR LF to it.
    if (end == std::string::npos) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
      return Json{{"hex", toHex({bytes, file.size()})}};
    }
    lines.push_back(cp437ToUtf8(file.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

}  // namespace qz
