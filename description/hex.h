// Bytes as hexadecimal text, the form a description gives bytes that no
// field stands for.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

// Two lower-case digits per byte.
std::string toHex(std::span<const std::uint8_t> bytes);

// The bytes of hexadecimal text (digits of either case). Throws
// Refusal, naming `where`, for an odd length or a non-digit.
RecordBytes fromHex(std::string_view hex, const std::string& where);

}  // namespace qz
