/*
 * Builds the JSON Schema of a client description as one ordered JSON object, made afresh on each
 * call from the record layouts, code tables, part list and state inputs. Small builders give the
 * schema of one value, and larger ones combine them into fields, forms, records and the state.
 * Shared pieces are put under "$defs" and reached by name through defRef, so each name a builder
 * refers to must also be entered by descriptionSchema at the end. Which fields a form or record
 * may hold depends on the layout it names, which is expressed by one if/then case for each layout.
 */
#include "description/schema.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/client_files.h"
#include "frame/mbf.h"
#include "modules/registry.h"
#include "platform/cp437.h"
#include "description/client_file_io.h"
#include "description/description_parts.h"
#include "description/field_words.h"
#include "description/form_layouts.h"
#include "description/return_line_names.h"
#include "description/value_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

using Schema = nlohmann::ordered_json;

// The name must be a key that descriptionSchema puts under "$defs"; nothing here checks that it
// is.
Schema defRef(const std::string& name) { return Schema{{"$ref", "#/$defs/" + name}}; }

// Both the definitions and the references to them take their key from here, so the two cannot
// drift apart. A layout without a form code goes by its own name.
std::string fieldsDef(const RecordLayout& layout) {
  return "fields-" + (layout.formCode.empty() ? std::string(layout.name) : formName(layout));
}

// The one character a UTF-8 text holds, as a code point.
char32_t codePointOf(const std::string& utf8) {
  // The text must hold exactly one character, because its size serves as the length of the
  // sequence. For the bytes C3 A9 the mask is 7F >> 2 = 1F, which leaves 3 from the lead byte; 3
  // << 6 | 29 then gives E9 (all hexadecimal).
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return lead;
  char32_t point = lead & (0x7Fu >> utf8.size());
  for (std::size_t i = 1; i < utf8.size(); ++i)
    point = point << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
  return point;
}

// Writing every point as an escape keeps characters such as "]", "-" and "^" literal inside the
// character class. Six characters and the terminator fit the buffer for points up to FFFF.
std::string escaped(char32_t point) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(point));
  return text;
}

// A text of code page 437 characters only: the page's 256 characters as
// ranges of code points.
std::string cp437Pattern() {
  std::vector<char32_t> points;
  for (int byte = 0; byte < 256; ++byte)
    points.push_back(codePointOf(cp437ToUtf8(std::string(1, static_cast<char>(byte)))));
  // The page's bytes are not in code point order, and the merging below finds neighbours only in a
  // sorted list.
  std::sort(points.begin(), points.end());
  std::string ranges;
  for (std::size_t i = 0; i < points.size();) {
    std::size_t last = i;
    while (last + 1 < points.size() && points[last + 1] == points[last] + 1) ++last;
    ranges += escaped(points[i]);
    // Three or more neighbours become a range with a dash, two are written side by side, and a
    // single point stands alone.
    if (last > i) ranges += (last > i + 1 ? "-" : "") + escaped(points[last]);
    i = last + 1;
  }
  return "^[" + ranges + "]*$";
}

// Exactly this many bytes, two digits each: 8 bytes take 16 digits, and 0 bytes take only the
// empty string.
Schema hexOf(std::size_t bytes) {
  return Schema{{"type", "string"},
                {"pattern", "^[0-9A-Fa-f]{" + std::to_string(2 * bytes) + "}$"}};
}

// The length counts characters, which equals the width in bytes because the referenced definition
// admits only characters of one byte each.
Schema textOf(int width) {
  Schema text = defRef("cp437Text");
  text["maxLength"] = width;
  return text;
}

// What writeDigits takes: its decimal text fits the width.
Schema digitsOf(int width) {
  // The minus sign takes one place of the width. Width 3 gives most = 1000 and so -99 to 999;
  // width 1 gives 0 to 9. Stopping at 18 digits keeps the power of ten within a long long.
  long long most = 1;
  for (int i = 0; i < width && i < 18; ++i) most *= 10;
  return Schema{{"anyOf", {Schema{{"type", "integer"}, {"minimum", -(most / 10 - 1)},
                                  {"maximum", most - 1}},
                           textOf(width)}}};
}

// Names, then codes, then blank; a digit field's codes as numbers too.
Schema codedOf(std::span<const ValueName> values, bool digits) {
  // With digits set, each code must read as a number, since std::stoi throws otherwise. The pair
  // "1", "box a" then yields "box a", "1" and the number 1.
  Schema names = Schema::array();
  for (const ValueName& value : values) names.push_back(value.name);
  for (const ValueName& value : values) names.push_back(value.code);
  if (digits)
    for (const ValueName& value : values) names.push_back(std::stoi(std::string(value.code)));
  names.push_back("");
  return Schema{{"enum", names}};
}

// A field with a line name appears twice among the properties, and byLine tells which of the two
// is described: each text points to the other name.
std::string fieldDescription(const RecordLayout& layout, const FieldSpec& field, int index,
                             bool byLine) {
  std::string words = layoutLabel(layout);
  const std::string_view line = lineOf(field, index);
  // A field with no line at all gets neither a line nor "not printed" in its text, but it counts
  // as printed for the note on narrowing below.
  const bool printed = line != kNotOnForm;
  if (!line.empty()) words += printed ? " " + std::string(line) : std::string(", not printed");
  words += ". ";
  const std::string other = lineNameOf(field, index);
  if (byLine) words += "The field " + elementName(field, index) + ". ";
  else if (!other.empty()) words += "Also named " + other + ". ";
  words += kindInWords(field);
  if (field.kind == FieldKind::mbfDouble && printsNarrowed(layout) && printed)
    words += " The form prints it narrowed to single precision, about 7 significant digits.";
  if (hasValueNames(field)) words += " One of " + acceptedValues(field) + ".";
  return words;
}

// Named codes come before the field's kind: a field that has them is limited to its list, and the
// kind then decides only whether the codes may also be given as numbers.
Schema memberOf(const RecordLayout& layout, const FieldSpec& field, int index, bool byLine) {
  Schema member;
  const std::span<const ValueName> values = valueNames(field);
  if (!values.empty()) {
    member = codedOf(values, field.kind == FieldKind::digits);
  } else {
    switch (field.kind) {
      case FieldKind::text:
      case FieldKind::flag: member = textOf(field.width); break;
      case FieldKind::digits: member = digitsOf(field.width); break;
      case FieldKind::mbfDouble: member = defRef("amount"); break;
      case FieldKind::mbfSingle: member = defRef("singleAmount"); break;
    }
  }
  member["description"] = fieldDescription(layout, field, index, byLine);
  return member;
}

// Every field by its own name or by its line name (not by both), and
// nothing else.
Schema fieldsOf(const RecordLayout& layout) {
  // Elements are numbered from 1 to the field's count, each with its own property. No property is
  // required, so a description may leave out any field.
  Schema properties = Schema::object();
  Schema once = Schema::object();
  for (const FieldSpec& field : layout.fields)
    for (int k = 1; k <= field.count; ++k) {
      const std::string name = elementName(field, k);
      properties[name] = memberOf(layout, field, k, false);
      if (const std::string line = lineNameOf(field, k); !line.empty()) {
        properties[line] = memberOf(layout, field, k, true);
        // Takes effect only when the line name is present, and then forbids the field's own name.
        // One direction is enough, because giving both names always includes the line name.
        once[line] = Schema{{"not", {{"required", {name}}}}};
      }
    }
  Schema fields{{"type", "object"},
                {"description", "The fields of " + layoutLabel(layout) + ", by name or line."},
                {"properties", properties},
                {"additionalProperties", false}};
  if (!once.empty()) fields["dependentSchemas"] = once;
  return fields;
}

// The bytes no field covers: the fields lie apart, so what is left of the
// record after their widths.
std::size_t fillerBytes(const RecordLayout& layout) {
  // Relies on the fields not overlapping and staying within the record; otherwise the difference
  // could turn negative and wrap to a huge size. A record of 100 bytes with 90 covered leaves 10,
  // for which the filler must have 20 digits.
  int covered = 0;
  for (const FieldSpec& field : layout.fields) covered += field.width * field.count;
  return static_cast<std::size_t>(layout.recordLength - covered);
}

// The pattern has to spell out both cases, as a schema pattern carries no flag for ignoring case.
// "Form " becomes "[Ff][Oo][Rr][Mm] ", and characters with a meaning in patterns are escaped.
std::string anyCase(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
      pattern += std::string("[") + c + static_cast<char>(c - 'A' + 'a') + "]";
    else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
      pattern += std::string("\\") + c;
    else
      pattern += c;
  }
  return pattern;
}

// The names formLayoutNamed takes for a form, without anchors.
std::string formAlternatives(const RecordLayout& layout) {
  // The result holds a bare "|", so a caller must put it in a group before adding anchors, or each
  // anchor would bind to one alternative only. Blanks that pad the code are dropped here; the
  // callers' " *$" lets trailing blanks through again.
  std::string_view code = layout.formCode;
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return "(?:" + anyCase("Form ") + ")?" + anyCase(formName(layout)) + "|" + anyCase(code);
}

std::string formPattern(const RecordLayout& layout) {
  return "^(?:" + formAlternatives(layout) + ") *$";
}

// The fields and filler of the record an entry gives, by the layout its
// `key` names.
Schema layoutCase(const std::string& key, const Schema& names, const RecordLayout& layout) {
  // The key is required in the "if" because "properties" also holds for an object without that
  // key; the "then" of every layout would otherwise apply at once to an entry that names none.
  return Schema{
      {"if", {{"properties", {{key, names}}}, {"required", {key}}}},
      {"then",
       {{"properties",
         {{"fields", defRef(fieldsDef(layout))}, {"filler", hexOf(fillerBytes(layout))}}}}}};
}

// One pattern over all forms, so an unknown form name fails here, where no layout case would match
// it and object.
Schema formNameDef() {
  std::string pattern;
  Schema examples = Schema::array();
  for (const RecordLayout* layout : formLayouts()) {
    appendListed(pattern, formAlternatives(*layout), "|");
    examples.push_back(formName(*layout));
  }
  return Schema{{"type", "string"},
                {"description", "The form: " + formNamesList() +
                                    "; by its number, as \"Form NNNN\", or by its code, in any "
                                    "letter case."},
                {"pattern", "^(?:" + pattern + ") *$"},
                {"examples", examples}};
}

// "additionalProperties" sees only the properties listed beside it, not those inside "allOf". That
// is why "fields" and "filler" are listed here loosely, and the case of the named form then
// narrows them.
Schema formDef() {
  // The number's range follows from the width of the directory field that stores it.
  const FieldSpec& instance = kDirectoryLayout.field("instanceNumber");
  Schema number = digitsOf(instance.width);
  number["description"] = "The instance's number among its form's; by default its place among "
                          "them, 1, 2, ...";
  Schema cases = Schema::array();
  for (const RecordLayout* layout : formLayouts())
    cases.push_back(layoutCase("form", Schema{{"pattern", formPattern(*layout)}}, *layout));
  return Schema{{"type", "object"},
                {"description", "One form instance: its data record, by field."},
                {"properties",
                 {{"form", defRef("formName")},
                  {"fields", {{"type", "object"}}},
                  {"filler", defRef("hex")},
                  {"instanceNumber", number}}},
                {"required", {"form"}},
                {"additionalProperties", false},
                {"allOf", cases}};
}

// An entry needs its record number and at least one of "hex" and "layout"; "anyOf" lets both stand
// together. Given "hex" must cover the whole record.
Schema recordDef() {
  // The client record's name must match exactly, with its own "$", while form names may carry
  // trailing blanks. Each alternative ends in "|", and the last one is overwritten by the closing
  // bracket, so the group closes properly even with no forms.
  std::string pattern = "^(?:" + std::string(kClientRecordLayout.name) + "$|";
  for (const RecordLayout* layout : formLayouts())
    pattern += "(?:" + formAlternatives(*layout) + ") *$|";
  pattern.back() = ')';
  Schema cases = Schema::array();
  cases.push_back(
      layoutCase("layout", Schema{{"const", kClientRecordLayout.name}}, kClientRecordLayout));
  for (const RecordLayout* layout : formLayouts())
    cases.push_back(layoutCase("layout", Schema{{"pattern", formPattern(*layout)}}, *layout));
  return Schema{
      {"type", "object"},
      {"description", "One record of the return data: by a layout's fields, or as \"hex\"."},
      {"properties",
       {{"record", {{"type", "integer"}, {"minimum", 1}, {"maximum", kMaxClientFileRecords}}},
        {"layout", {{"type", "string"}, {"pattern", pattern},
                    {"description", std::string(kClientRecordLayout.name) + " or a form"}}},
        {"fields", {{"type", "object"}}},
        {"filler", defRef("hex")},
        {"hex", hexOf(kReturnRecordLength)}}},
      {"required", {"record"}},
      {"additionalProperties", false},
      {"anyOf", {{{"required", {"hex"}}}, {{"required", {"layout"}}}}},
      {"allOf", cases}};
}

// The keys of returnLineValues: entry numbers from 0 to 32767 (leading
// zeros allowed), or the line names the modules print them on.
Schema lineValuesOf() {
  // The pattern splits the range by digits: "00012" passes as a five-digit key starting with 0,
  // "32767" passes by the last alternative, and "32768" matches none.
  const Schema names = registeredReturnLines().names();
  Schema keys = Schema{
      {"pattern",
       "^(?:[0-9]{1,4}|[0-2][0-9]{4}|3[01][0-9]{3}|32[0-6][0-9]{2}|327[0-5][0-9]|3276[0-7])$"}};
  // With no names the pattern stands alone, which avoids an empty "enum".
  if (!names.empty()) keys = Schema{{"anyOf", {keys, {{"enum", names}}}}};
  return Schema{{"type", "object"},
                {"propertyNames", keys},
                {"additionalProperties", {{"type", "number"}}}};
}

// A text input with listed values takes only their names, codes or blank, and never a bare number,
// unlike a coded digit field.
Schema stateValueOf(const StateInput& input) {
  Schema value;
  switch (input.kind) {
    case VariableKind::text:
      value = input.values.empty() ? defRef("cp437Text") : codedOf(input.values, false);
      break;
    case VariableKind::number:
      value = Schema{{"type", "number"},
                     {"minimum", -input.numberBound},
                     {"maximum", input.numberBound}};
      break;
    case VariableKind::printerCodes: {
      Schema codes = Schema::array();
      for (std::string_view name : printerCodeNames())
        codes.push_back(Schema{{"$ref", "#/$defs/cp437Text"}, {"description", name}});
      // The array must have exactly one text for each printer code, in the order of the names:
      // "items" false bars extra entries and "minItems" bars missing ones.
      value = Schema{{"type", "array"}, {"prefixItems", codes}, {"items", false},
                     {"minItems", codes.size()}};
      break;
    }
    case VariableKind::lineValues: value = lineValuesOf(); break;
  }
  if (!input.holds.empty()) value["description"] = input.holds;
  return value;
}

// Inputs are all optional, but a key that is not among them is refused.
Schema stateDef() {
  Schema properties = Schema::object();
  for (const StateInput& input : stateInputs()) properties[input.name] = stateValueOf(input);
  return Schema{{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}

// An amount is either a number strictly between the limits or an object giving the stored bytes in
// hexadecimal, 16 digits for a double and 8 for a single.
Schema amountDef(double limit, std::size_t bytes) {
  return Schema{{"anyOf",
                 {{{"type", "number"}, {"exclusiveMinimum", -limit}, {"exclusiveMaximum", limit}},
                  {{"type", "object"},
                   {"properties", {{"mbf", hexOf(bytes)}}},
                   {"required", {"mbf"}}}}}};
}

// Keys are matched one by one and whatever remains is taken as hexadecimal, so a new description
// part of another kind needs its own line here.
Schema partOf(std::string_view key) {
  if (key == "$schema") return Schema{{"type", "string"}};
  // The client name must have at least one character and no "/" or NUL. The lookahead bars only
  // "." and ".." as whole names, so "..a" still passes.
  if (key == "client")
    return Schema{{"type", "string"}, {"pattern", "^(?!\\.\\.?$)[^/\\u0000]+$"}};
  if (key == "state") return defRef("state");
  if (key == "clientRecord") return defRef(fieldsDef(kClientRecordLayout));
  if (key == "dependents") return defRef(fieldsDef(kDependentsLayout));
  if (key == "forms") return Schema{{"type", "array"}, {"items", defRef("form")}};
  if (key == "notepad")
    return Schema{{"anyOf",
                   {{{"type", "array"}, {"items", defRef("cp437Text")}},
                    {{"type", "object"},
                     {"properties", {{"hex", defRef("hex")}}},
                     {"required", {"hex"}}}}}};
  if (key == "directory")
    return Schema{{"type", "array"}, {"items", defRef(fieldsDef(kDirectoryLayout))}};
  if (key == "records") return Schema{{"type", "array"}, {"items", defRef("record")}};
  return defRef("hex");  // directoryTrailing, recordsTrailing
}

}  // namespace

Schema descriptionSchema() {
  Schema properties = Schema::object();
  for (const DescriptionPart& part : descriptionParts()) {
    Schema value = partOf(part.key);
    // Set beside a "$ref" where the part is one, which this draft allows, so the shared definition
    // keeps its own description.
    value["description"] = part.holds;
    properties[std::string(part.key)] = value;
  }
  Schema defs = Schema::object();
  defs["cp437Text"] = Schema{{"type", "string"},
                             {"description", "Characters of code page 437 only, one byte each."},
                             {"pattern", cp437Pattern()}};
  defs["hex"] = Schema{{"type", "string"},
                       {"description", "Bytes as hexadecimal digits, two a byte."},
                       {"pattern", "^(?:[0-9A-Fa-f]{2})*$"}};
  defs["amount"] = amountDef(kMbfDoubleLimit, 8);
  defs["singleAmount"] = amountDef(kMbfSingleLimit, 4);
  defs["formName"] = formNameDef();
  defs["form"] = formDef();
  defs["record"] = recordDef();
  defs["state"] = stateDef();
  // These three layouts are entered separately from the loop over formLayouts below, because
  // partOf and recordDef refer to their definitions by name.
  for (const RecordLayout* layout : {&kClientRecordLayout, &kDependentsLayout, &kDirectoryLayout})
    defs[fieldsDef(*layout)] = fieldsOf(*layout);
  for (const RecordLayout* layout : formLayouts()) defs[fieldsDef(*layout)] = fieldsOf(*layout);
  return Schema{{"$schema", kSchemaDialect},
                {"title", "QZMAIN client description"},
                {"description", "A client as QZMAIN write takes it and QZMAIN dump gives it."},
                {"type", "object"},
                {"properties", properties},
                {"additionalProperties", false},
                {"$defs", defs}};
}

}  // namespace qz
