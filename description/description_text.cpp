/*
 * Turns JSON values into code page 437 bytes and words the refusals when that fails.
 * descriptionText is the gate: it checks the type, converts, and asks kindOfValue or
 * characterOutsideCp437 for the wording of an error. descriptionHex goes through it before reading
 * digits, so both refuse a non-text alike. refuseUnknownKeys stands apart and checks an object's
 * keys, not its values.
 */
#include "description/description_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/message_text.h"
#include "platform/cp437.h"
#include "errors/refusal.h"
#include "description/hex.h"
#include "description/nearest_name.h"

namespace qz {

std::string kindOfValue(const nlohmann::json& value) {
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a text";
  if (value.is_boolean()) return "true or false";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  return "null";
}

std::string characterOutsideCp437(const std::string& text) {
  std::size_t at = 0;
  for (std::size_t count = 1; at < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone gives the length: 0xC3 is below 0xE0, so 2 bytes; 0xE2 is below 0xF0, so
    // 3. A character cut off by the end of the text comes out shorter from substr.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = text.substr(at, length);
    if (!utf8ToCp437(character)) {
      // The mask drops the lead's length bits. For E2 82 AC, 0x7F >> 3 is 0x0F, which leaves 2;
      // the next bytes add six bits each, giving 0x82, then 0x20AC.
      unsigned long point = length == 1 ? lead : lead & (0x7Fu >> length);
      for (std::size_t i = 1; i < character.size(); ++i)
        point = point << 6 | (static_cast<unsigned char>(character[i]) & 0x3Fu);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04lX", point);
      return "the character \"" + character + "\" (" + code + "), character " +
             std::to_string(count) + " of the text";
    }
    at += length;
  }
  return "";
}

std::string descriptionText(const nlohmann::json& value, const std::string& where) {
  if (!value.is_string()) {
    // A number where a text belongs is most often the text without quotes.
    // A whole number as a user types its text: "4", never "4.0".
    std::string digits = value.is_number() ? value.dump() : "";
    // Below 1e15 a whole real converts to long long exactly, so 4.0 becomes "4"; 4.5 fails the
    // trunc test and keeps the text from dump.
    if (value.is_number_float() && std::fabs(value.get<double>()) < 1e15 &&
        std::trunc(value.get<double>()) == value.get<double>())
      digits = std::to_string(static_cast<long long>(value.get<double>()));
    const std::string example = value.is_number() ? " such as \"" + digits + "\"" : "";
    throw Refusal(where + " must be a text" + example + ", not " + kindOfValue(value));
  }
  const std::string& text = value.get_ref<const std::string&>();
  auto bytes = utf8ToCp437(text);
  if (!bytes)
    throw Refusal(where + " holds " + characterOutsideCp437(text) +
                           ", which code page 437 does not have");
  return *bytes;
}

RecordBytes descriptionHex(const nlohmann::json& value, const std::string& where) {
  return fromHex(descriptionText(value, where), where);
}

}  // namespace qz

namespace qz {

void refuseUnknownKeys(const nlohmann::json& object, std::span<const std::string> known,
                       const std::string& where, const std::string& what) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    // The first unknown key throws, so a refusal names one key even when several are wrong.
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      throw Refusal(where + " has no " + what + " \"" + escapedControls(it.key()) + "\"" +
                             didYouMean(it.key(), known));
  }
}

}  // namespace qz
