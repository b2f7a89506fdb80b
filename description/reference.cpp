/*
 * Builds the Markdown reference page as one string. descriptionReference calls the section writers
 * in page order, and each appends to the same page and ends with a blank line. Their rows come
 * from the part, state, registry and layout tables, so a new table entry shows up without a change
 * here, while the introduction and the rules on values are fixed prose. The table of forms links
 * to anchors that moduleSection writes, so both must use the same module name.
 */
#include "description/reference.h"

#include "frame/client_files.h"
#include "modules/registry.h"
#include "description/description_parts.h"
#include "description/field_words.h"
#include "description/form_layouts.h"
#include "description/value_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

// The text must hold no backtick, which would end the Markdown code span early.
std::string code(std::string_view text) { return "`" + std::string(text) + "`"; }

std::string withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// One value reads `"taxpayer"` or `"T"`, the quotes showing that it is a JSON string. No values
// give an empty cell.
std::string listed(std::span<const ValueName> values) {
  std::string list;
  for (const ValueName& value : values)
    appendListed(list, code("\"" + std::string(value.name) + "\"") + " or " +
                           code("\"" + std::string(value.code) + "\""));
  return list;
}

// A raw string, so its line breaks go into the page as they stand, and the empty last line
// separates it from the next heading.
constexpr const char* kIntroduction = R"(# Client descriptions

<!-- Made by `QZMAIN reference --output docs/descriptions.md` from the layout
tables; a test holds it to them. -->

A client description is a JSON file: `QZMAIN write` makes a client's files
from it, `QZMAIN print --client` prints it, and `QZMAIN dump` writes one back
from existing files (writing that again gives the same bytes). `QZMAIN
schema` prints its JSON Schema, which an editor checks a description against
while it is typed (see the README).

)";

// These rules are written by hand, not drawn from the tables: a change to how encodeRecord or
// formLayoutNamed reads a description has to be made here as well.
constexpr const char* kValues = R"(## Values

- **Texts** are JSON strings of the characters of code page 437, one byte
  each in the file. A text shorter than its field is filled with blanks; a
  longer one is refused.
- **Amounts** are numbers, or `{"mbf": hex}` for the exact bytes of a real
  that no number gives back (a dump writes those). The forms print amounts
  narrowed to single precision, about 7 significant digits (each form below
  says whether it does); `QZMAIN write` warns when that changes the digits
  printed, and the file holds the amount as given.
- **Digit fields** are whole numbers, or the field's text as stored.
- **Flags** are texts of one character.
- **Coded values** are given by name or by code (`"taxpayer"` or `"T"`);
  another code that fits is written with a warning.
- **Fields** are named by their own name (`amount11`) or by the form line
  they fill (`line11`), not by both; a field that is *not printed* is one the
  module reads and never prints, and a line of — one whose table names no
  form line (the client's own records, below). A field not given is blank
  (a text) or 0 (an amount).
- **Forms** are named by number (`"3903"`, `"Form 3903"`, `"W-2"`,
  `"1040-ES"`) or by code (`"ME"` or `"ME "`), in any letter case.
- **"filler"** of a form or record gives the bytes no field covers, in
  order, as hex; they are zeros when it is absent.

)";

void partsSection(std::string& page) {
  page += "## Parts\n\n| Key | Holds |\n|---|---|\n";
  // The words of the table go into the cell unescaped, so a vertical bar in them would split it.
  for (const DescriptionPart& part : descriptionParts())
    page += "| " + code(part.key) + " | " + std::string(part.holds) + " |\n";
  // This blank line closes the table before the next section starts.
  page += "\n";
}

std::string stateKind(const StateInput& input) {
  switch (input.kind) {
    case VariableKind::text:
      // A text with named values lists them after the kind; one without takes free text.
      return input.values.empty() ? "text" : "text: " + listed(input.values);
    case VariableKind::number: return "number";
    case VariableKind::printerCodes: return "list of 8 texts";
    case VariableKind::lineValues: return "object: key or line name, amount";
  }
  // Each kind listed above returns in the switch; this serves only a value outside them.
  return "";
}

void stateSection(std::string& page) {
  page += "## State values (`\"state\"`)\n\n| Name | Takes | Holds |\n|---|---|---|\n";
  for (const StateInput& input : stateInputs())
    page += "| " + code(input.name) + " | " + stateKind(input) + " | " +
            std::string(input.holds) + " |\n";
  page += "\n";
}

// How a description names the module's form, if it has one.
std::string formNamed(const RegisteredModule& row) {
  // A module may have no layout, so the pointer is tested before formName dereferences it.
  if (!row.layout) return "—";
  return code("\"" + formName(*row.layout) + "\"") + " or " +
         code("\"" + withoutTrailingBlanks(row.layout->formCode) + "\"");
}

void formsTable(std::string& page) {
  page += "## Forms\n\nEvery module, in print order, and how a description names the form whose "
          "record it reads (— for a module that reads none by field).\n\n"
          "| Program | Prints | `\"form\"` | Sample |\n|---|---|---|---|\n";
  for (const RegisteredModule& row : registeredModules()) {
    // Serves as both link text and link target, and has to equal the id moduleSection gives its
    // anchor.
    const std::string name(row.identity.name);
    page += "| [" + code(name) + "](#" + name + ") | " + std::string(row.identity.title) + " | " +
            formNamed(row) + " | " + code("samples/" + std::string(row.sample)) + " |\n";
  }
  page += "\n";
}

// Keeps two cases apart that hasLineName treats alike: a table that names no line gives a dash,
// and kNotOnForm gives "not printed".
std::string lineCell(const FieldSpec& field, int index) {
  const std::string_view line = lineOf(field, index);
  if (line.empty()) return "—";
  return line == kNotOnForm ? "*not printed*" : code(line);
}

void fieldsTable(std::string& page, const RecordLayout& layout) {
  page += "| Field | Line | Kind | Values |\n|---|---|---|---|\n";
  // A run gets one row per member, because each has its own name and line: a count of 3 gives
  // three rows with the same kind and values.
  for (const FieldSpec& field : layout.fields)
    for (int k = 1; k <= field.count; ++k)
      page += "| " + code(elementName(field, k)) + " | " + lineCell(field, k) + " | " +
              kindName(field) + " | " + listed(valueNames(field)) + " |\n";
  page += "\n";
}

void moduleSection(std::string& page, const RegisteredModule& row) {
  // The anchor the table of forms links to.
  const std::string name(row.identity.name);
  // The anchor carries the bare module name because the heading also holds the title, and an id
  // made from the heading would not match the link.
  page += "<a id=\"" + name + "\"></a>\n\n### " + name + ": " + std::string(row.identity.title) +
          "\n\n";
  if (row.layout) {
    // The sentence is built from the layout's own name and code, so the example entry names a form
    // that formLayoutNamed can find.
    page += "A form entry: `{\"form\": \"" + formName(*row.layout) +
            "\", \"fields\": {...}}` (or by its code, " +
            code("\"" + withoutTrailingBlanks(row.layout->formCode) + "\"") + "). ";
    // Asked of each layout, as forms differ in whether amounts lose digits in print.
    page += printsNarrowed(*row.layout) ? "Its amounts print narrowed to single precision."
                                        : "Its amounts print with every digit.";
    page += " Sample: " + code("samples/" + std::string(row.sample)) + ".\n\n";
    fieldsTable(page, *row.layout);
  } else {
    page += "It reads no record by field. Sample: " + code("samples/" + std::string(row.sample)) +
            ".\n\n";
  }
  // Stands outside the test for a layout, so a module that reads no record by field can still list
  // its return lines. Unlike row.layout, row.form is read without a test for null and must be set
  // for each registered module.
  if (!row.form->returnLines.empty()) {
    page += "It prints these `returnLineValues` of the state, given by key or by line name:\n\n"
            "| Key | Line |\n|---|---|\n";
    for (const ReturnLine& line : row.form->returnLines)
      page += "| " + code(std::to_string(line.key)) + " | " + code(line.line) + " |\n";
    page += "\n";
  }
}

// Serves records that belong to the client and not to a module, so the caller supplies the heading
// and the words that a registry row would otherwise give.
void ownRecordSection(std::string& page, const RecordLayout& layout, const std::string& heading,
                      const std::string& words) {
  page += "### " + heading + "\n\n" + words + "\n\n";
  fieldsTable(page, layout);
}

}  // namespace

std::string descriptionReference() {
  std::string page = kIntroduction;
  partsSection(page);
  page += kValues;
  stateSection(page);
  formsTable(page);
  // Follows the registry's order, the same as the table of forms above.
  for (const RegisteredModule& row : registeredModules()) moduleSection(page, row);
  page += "## The client's own records\n\n";
  ownRecordSection(page, kClientRecordLayout, "ClientRecord (`\"clientRecord\"`, record 1)",
                   "The client's identity: streetAddress, city, state and zipCode are the address, "
                   "campaignFund the answer on the campaign fund, the others the main module's.");
  ownRecordSection(page, kDependentsLayout, "Dependents (`\"dependents\"`, record 2)",
                   "Ten groups of five fields, one a dependent, then eight short fields: the main "
                   "module's; QZP1040Z reads them and prints none.");
  // This section must stay last or end the same way: its table closes with a row's newline and one
  // more, and removing one character leaves a single newline.
  ownRecordSection(page, kDirectoryLayout, "FormDirectory (a dump's `\"directory\"`)",
                   "Every directory record: the header (record 1, whose instanceNumber holds the "
                   "directory's size), then one entry per form instance.");
  // One blank line at the end, not two.
  page.pop_back();
  return page;
}

}  // namespace qz
