/*
 * Cuts the bytes of one field or run member out of a record, unconverted and with any filling
 * blanks kept.
 */
#include "frame/record_layout.h"

#include <cstdio>
#include <cstdlib>

namespace qz {

const FieldSpec& RecordLayout::field(std::string_view fieldName) const {
  for (const FieldSpec& f : fields)
    if (f.name == fieldName) return f;
  std::fprintf(stderr, "layout %.*s has no field %.*s\n", static_cast<int>(name.size()),
               name.data(), static_cast<int>(fieldName.size()), fieldName.data());
  std::abort();
}

std::string fieldText(const RecordBytes& record, const FieldSpec& field, int index) {
  std::size_t at = static_cast<std::size_t>(field.offsetOf(index));
  std::size_t width = static_cast<std::size_t>(field.width);
  // A short record yields what it holds: offset 10 and width 8 give 4 bytes of a 14-byte record,
  // none of a 10-byte one.
  if (at >= record.size()) return std::string();
  if (at + width > record.size()) width = record.size() - at;
  return std::string(reinterpret_cast<const char*>(record.data()) + at, width);
}

}  // namespace qz
