/*
 * Converts JSON strings from UTF-8 to code page 437; hexadecimal texts pass through the same
 * conversion before decoding.
 */
#include "qzmain/description_text.h"

#include "platform/cp437.h"
#include "qzmain/description_error.h"
#include "qzmain/hex.h"

namespace qz {

std::string descriptionText(const nlohmann::json& value, const std::string& where) {
  // Checked first, since get_ref on another type throws the JSON library's own exception, not
  // DescriptionError.
  if (!value.is_string()) throw DescriptionError(where + " must be a string");
  auto bytes = utf8ToCp437(value.get_ref<const std::string&>());
  if (!bytes) throw DescriptionError(where + " holds a character outside code page 437");
  return *bytes;
}

RecordBytes descriptionHex(const nlohmann::json& value, const std::string& where) {
  return fromHex(descriptionText(value, where), where);
}

}  // namespace qz
