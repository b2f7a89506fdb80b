/*
 * Puts a layout's fields into words, chiefly by switching on the field's kind. kindName and
 * kindInWords describe the same kinds in short and in full, so a new kind needs a case in both.
 * printsNarrowed looks to the registered modules instead, and formLineNameOf to the layout's line
 * names.
 */
#include "description/field_words.h"

#include "modules/registry.h"
#include "description/form_layouts.h"

namespace qz {
namespace {

std::string characters(int count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

bool printsNarrowed(const RecordLayout& layout) {
  // Layouts are matched by address, so a copy of a layout finds no module and gives false. The
  // first row with the layout decides.
  for (const RegisteredModule& row : registeredModules())
    if (row.layout == &layout) return row.form->narrowAmounts;
  return false;
}

std::string layoutLabel(const RecordLayout& layout) {
  if (layout.formCode.empty()) return std::string(layout.name);
  return "Form " + formName(layout);
}

std::string kindName(const FieldSpec& field) {
  switch (field.kind) {
    case FieldKind::text: return "text " + std::to_string(field.width);
    case FieldKind::flag: return "flag";
    case FieldKind::digits: return "digits " + std::to_string(field.width);
    case FieldKind::mbfDouble: return "amount";
    case FieldKind::mbfSingle: return "amount (single)";
  }
  // Reached only by a kind without a case above.
  return "";
}

std::string kindInWords(const FieldSpec& field) {
  const std::string width = characters(field.width);
  switch (field.kind) {
    case FieldKind::text:
      return "A text of up to " + width + " of code page 437, filled with blanks in the file.";
    case FieldKind::flag: return "A text of one character of code page 437.";
    // With width 3, 999 fits but the lowest number is -99, since the sign takes a place.
    case FieldKind::digits:
      return "A whole number of up to " + width + " (a minus sign counts), or the field's text "
             "of up to " + width + " as stored.";
    case FieldKind::mbfDouble:
      // Two hex digits a byte, hence 16 here and 8 for the single.
      return "An amount: a number (an 8-byte real of the file), or {\"mbf\": 16 hex digits} "
             "for its exact bytes.";
    case FieldKind::mbfSingle:
      return "An amount: a number (a 4-byte real of the file, about 7 significant digits), or "
             "{\"mbf\": 8 hex digits} for its exact bytes.";
  }
  return "";
}

std::string formLineNameOf(const FieldSpec& field, int index) {
  const std::string_view line = formLineOf(field, index);
  // kNotOnForm stands where a line name would, so it must be sifted out before the text is offered
  // as a name.
  if (line.empty() || line == kNotOnForm || line == elementName(field, index)) return "";
  return std::string(line);
}

}  // namespace qz
