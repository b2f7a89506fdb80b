/*
 * Turns one fixed-length record into JSON and back, driven by its RecordLayout. encodeRecord
 * starts from a blank record, finds the field behind each given name, changes a coded value's name
 * to its code, has encodeField write it, and then lays the filler into the gaps between fields.
 * decodeRecord walks the layout through decodeField. The two must stay inverse: what has no exact
 * number is dumped as stored text or hex, and uncoveredBytes gives both directions the same gap
 * positions.
 */
#include "description/record_description.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/message_text.h"
#include "frame/field_codec.h"
#include "platform/cp437.h"
#include "errors/refusal.h"
#include "description/description_text.h"
#include "description/description_warnings.h"
#include "description/hex.h"
#include "description/nearest_name.h"
#include "description/value_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& problem) { throw Refusal(problem); }

// A value that does not fit a field with named codes is no mistyped text but
// a name the field does not have: say which it takes.
[[noreturn]] void failNamed(const FieldSpec& field, const Json& value,
                            const std::string& where) {
  // dump() shows the value as JSON, so the text "4" keeps its quotes and can be told from the
  // number 4.
  fail(where + ": " + value.dump() + " is none of its values; it takes " +
       acceptedValues(field));
}

// Writes one member of a field; index counts from 1 to field.count, as in the loops below. The
// value must already be a code, since names are changed to codes by encodeRecord.
void encodeField(RecordBytes& record, const FieldSpec& field,
                 int index, const Json& value, const std::string& where) {
  const std::size_t width = static_cast<std::size_t>(field.width);
  // Changes only the wording of a refusal: a field with named codes lists what it takes instead of
  // giving a length.
  const bool named = hasValueNames(field);
  switch (field.kind) {
    case FieldKind::text:
    case FieldKind::flag:
      if (!writeText(record, field, index, descriptionText(value, where))) {
        if (named) failNamed(field, value, where);
        fail(where + ": \"" + escapedControls(value.get<std::string>()) + "\" is longer than " +
             std::to_string(width) + " characters");
      }
      return;
    case FieldKind::digits: {
      // A count or a code: a whole number, 4 or 4.0 alike, or its text.
      const std::string kind = "a whole number of up to " + std::to_string(width) +
                               " characters (a minus sign counts), such as 4, or a text of up to " +
                               std::to_string(width) + " characters";
      if (value.is_number()) {
        const double number = value.get<double>();
        // 4.0 has no fraction and passes as 4, while 4.5 is refused. A JSON integer skips both
        // tests and is read directly as a long.
        if (!value.is_number_integer() && (std::trunc(number) != number || std::fabs(number) > 1e15))
          fail(where + " must be " + kind + ", not " + value.dump());
        const long whole = value.is_number_integer() ? value.get<long>() : static_cast<long>(number);
        if (!writeDigits(record, field, index, whole)) {
          if (named) failNamed(field, value, where);
          fail(where + ": " + value.dump() + " does not fit: it must be " + kind);
        }
      } else if (!writeText(record, field, index, descriptionText(value, where))) {
        if (named) failNamed(field, value, where);
        fail(where + ": \"" + escapedControls(value.get<std::string>()) + "\" is too long: it must be " + kind);
      }
      return;
    }
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle:
      // The given bytes are written without passing through a double, so a real that no number
      // reproduces survives a dump and a write.
      if (value.is_object() && value.contains("mbf")) {
        if (!writeFieldBytes(record, field, index, descriptionHex(value["mbf"], where)))
          fail(where + ": \"mbf\" must hold " + std::to_string(width) + " bytes");
        return;
      }
      if (!value.is_number())
        fail(where + " must be a number or {\"mbf\": hex}, not " + kindOfValue(value));
      if (!writeAmount(record, field, index, value.get<double>()))
        fail(where + ": " + value.dump() + " is beyond the range of the file's reals");
      return;
  }
}

Json decodeField(const RecordBytes& record, const FieldSpec& field, int index) {
  auto trimmedText = [&] {
    std::string text = fieldText(record, field, index);
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return cp437ToUtf8(text);
  };
  switch (field.kind) {
    case FieldKind::text:
    case FieldKind::flag:
      return trimmedText();
    case FieldKind::digits:
      // Digits that exactDigits gives no number for are dumped as text, which encodeField accepts
      // for this kind too.
      if (std::optional<int> number = exactDigits(record, field, index)) return *number;
      return trimmedText();
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle:
      // Without an exact number the raw bytes go out under "mbf", the key encodeField looks for.
      if (std::optional<double> amount = exactAmount(record, field, index)) return *amount;
      return Json{{"mbf", toHex(fieldBytes(record, field, index))}};
  }
  // Reached only if kind holds none of the values above; the result is then JSON null.
  return nullptr;
}

// Bytes of the record that no field of the layout covers.
std::vector<std::size_t> uncoveredBytes(const RecordLayout& layout) {
  // Each field must lie within recordLength, because its offsets index this table unchecked. In a
  // record of 10 bytes, one field of width 4 at offset 2 leaves 0, 1, 6, 7, 8 and 9.
  std::vector<bool> covered(static_cast<std::size_t>(layout.recordLength), false);
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k)
      for (int i = f.offsetOf(k); i < f.offsetOf(k) + f.width; ++i)
        covered[static_cast<std::size_t>(i)] = true;
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < covered.size(); ++i)
    if (!covered[i]) rest.push_back(i);
  return rest;
}

// The text before a name's number at its end ("line" of "line24"); empty
// for a name that does not end in digits.
std::string_view stemOf(std::string_view name) {
  // For "line24" this is 3, the position of the "e", so the stem is the first 4 characters.
  const std::size_t last = name.find_last_not_of("0123456789");
  // npos means the name is empty or digits only; last + 1 equal to the size means it ends in
  // something other than a digit.
  if (last == std::string_view::npos || last + 1 == name.size()) return {};
  return name.substr(0, last + 1);
}

// The lines of a layout numbered like `name` ("line1" to "line23" for
// "line24"): "line1 to line23" when they run without a gap, else each of
// them.
std::string linesLike(const RecordLayout& layout, std::string_view name) {
  const std::string_view stem = stemOf(name);
  if (stem.empty()) return {};
  // The number comes first in the pair so that sorting puts "line9" before "line10", which sorting
  // by text would not.
  std::vector<std::pair<long, std::string_view>> alike;
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k)
      if (hasLineName(f, k) && stemOf(lineOf(f, k)) == stem)
        alike.emplace_back(std::stol(std::string(lineOf(f, k).substr(stem.size()))), lineOf(f, k));
  if (alike.empty()) return {};
  std::sort(alike.begin(), alike.end());
  // A number that occurs twice counts as a break too, as the second is not one more than the
  // first.
  bool gapless = true;
  for (std::size_t i = 1; i < alike.size(); ++i)
    gapless = gapless && alike[i].first == alike[i - 1].first + 1;
  // 1, 2, 3 becomes "line1 to line3"; 1, 3, 4 is listed one by one, and so are just two lines.
  if (alike.size() > 2 && gapless)
    return std::string(alike.front().second) + " to " + std::string(alike.back().second);
  std::string list;
  for (const auto& line : alike) appendListed(list, line.second);
  return list;
}

// The lines of a layout that are `name` within a part of the form
// ("columnB.line15" for "line15"), each of them; "" when there are none.
std::string linesWithin(const RecordLayout& layout, std::string_view name) {
  std::string list;
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k) {
      const std::string_view line = lineOf(f, k);
      // The size test comes first, as the index of the character before the suffix would otherwise
      // wrap below 0. Requiring a dot there keeps "subline15" from passing for "line15".
      if (hasLineName(f, k) && line.size() > name.size() && line.ends_with(name) &&
          line[line.size() - name.size() - 1] == '.')
        appendListed(list, line);
    }
  return list;
}

// A field the layout lacks: a run member past the run's end, a line of a
// part of the form named without its part, a line past the form's lines,
// or a slip of the keys for the nearest name.
[[noreturn]] void failUnknownField(const RecordLayout& layout, const std::string& name,
                                   const std::string& where) {
  const std::string problem = where + ": " + std::string(layout.name) + " has no field \"" + escapedControls(name) + "\"";
  std::vector<std::string> names;
  for (const FieldSpec& f : layout.fields) {
    // The position is capped at the name's size because substr throws beyond it.
    const std::string rest = name.substr(std::min(name.size(), f.name.size()));
    // For a run of 24 named "amount", the name "amount25" leaves "25" and is answered with the
    // run's first and last names.
    if (f.count > 1 && name.starts_with(f.name) && !rest.empty() &&
        rest.find_first_not_of("0123456789") == std::string::npos)
      fail(problem + "; its " + std::string(f.name) + " fields run from " + elementName(f, 1) +
           " to " + elementName(f, f.count));
    for (int k = 1; k <= f.count; ++k) {
      // Both names of a member are candidates, so a slip in either can be matched.
      names.push_back(elementName(f, k));
      if (hasLineName(f, k)) names.emplace_back(lineOf(f, k));
    }
  }
  // The hints go from the most certain to the least; each fail throws, so the spelling guess is
  // made only when no part or numbered line fits.
  if (const std::string lines = linesWithin(layout, name); !lines.empty())
    fail(problem + "; it has " + lines);
  if (const std::string lines = linesLike(layout, name); !lines.empty())
    fail(problem + "; its lines of that kind are " + lines);
  fail(problem + didYouMean(name, names));
}

}  // namespace

bool hasLineName(const FieldSpec& field, int index) {
  const std::string_view line = lineOf(field, index);
  // An empty line means the table names none for this member, while kNotOnForm marks one the form
  // does not show; both fall back to the position name.
  return !line.empty() && line != kNotOnForm;
}

std::string describedName(const FieldSpec& field, int index) {
  return hasLineName(field, index) ? std::string(lineOf(field, index)) : elementName(field, index);
}

RecordBytes encodeRecord(const RecordLayout& layout, const Json& fields, const Json* filler,
                         const std::string& where, std::vector<std::string>* warnings) {
  // Fields missing from the description keep what blankRecord put here.
  RecordBytes record = blankRecord(layout);
  if (!fields.is_null() && !fields.is_object()) fail(where + ": \"fields\" must be an object");
  if (fields.is_object()) {
    // The name each member was given by, to refuse it by its other name.
    std::map<std::pair<const FieldSpec*, int>, std::string> given;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      std::optional<FieldElement> known = layout.findElement(it.key());
      if (!known) failUnknownField(layout, it.key(), where);
      // The key is the field and index, not the name, so a line name and a position name for one
      // member collide. try_emplace leaves the earlier entry alone, and the message can quote
      // both.
      auto [first, isNew] = given.try_emplace({known->field, known->index}, it.key());
      if (!isNew)
        fail(where + ": \"" + escapedControls(first->second) + "\" and \"" + escapedControls(it.key()) +
             "\" name the same field of " + std::string(layout.name) + "; give it once");
      const Json* value = &it.value();
      // Runs on the value as given, before a name is replaced by its code.
      if (warnings) warnOfField(layout, *known->field, *value, where + "." + it.key(), *warnings);
      // Declared outside the block below because value may point to it until encodeField has
      // returned.
      Json code;
      if (value->is_string()) {
        // A string that is not one of the field's names goes on unchanged, which is how a code
        // itself is accepted.
        if (auto named = codeOfName(*known->field, value->get<std::string>())) {
          code = std::string(*named);
          value = &code;
        }
      }
      encodeField(record, *known->field, known->index, *value, where + "." + it.key());
    }
  }
  if (filler) {
    RecordBytes bytes = descriptionHex(*filler, where + ".filler");
    std::vector<std::size_t> rest = uncoveredBytes(layout);
    // The count must match exactly: the bytes carry no positions, so a short or long filler could
    // not be placed.
    if (bytes.size() != rest.size())
      fail(where + ".filler must hold " + std::to_string(rest.size()) + " bytes");
    // Only positions outside the fields are written, so the filler cannot change a value encoded
    // above.
    for (std::size_t i = 0; i < rest.size(); ++i) record[rest[i]] = bytes[i];
  }
  return record;
}

Json decodeRecord(const RecordLayout& layout, const RecordBytes& record) {
  Json fields = Json::object();
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k) {
      Json value = decodeField(record, f, k);
      if (value.is_string()) {
        // Looked up on the trimmed text that decodeField returns, not on the stored bytes with
        // their blanks.
        if (auto name = nameOfCode(f, value.get<std::string>())) value = std::string(*name);
      }
      fields[describedName(f, k)] = value;
    }
  Json out = Json::object();
  out["fields"] = fields;
  RecordBytes filler;
  bool allZero = true;
  // Ascending order, as encodeRecord expects: gap bytes 0, 1, 0 give "000100".
  for (std::size_t i : uncoveredBytes(layout)) {
    filler.push_back(record[i]);
    allZero = allZero && record[i] == 0;
  }
  // One byte other than 0 brings out the whole filler, zeros included, since encodeRecord takes no
  // partial one.
  if (!allZero) out["filler"] = toHex(filler);
  return out;
}

}  // namespace qz
