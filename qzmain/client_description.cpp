/*
 * Translates between a JSON description and the client's fixed-length record files, in both
 * directions. For writing, records are encoded by their layouts into maps keyed by record number
 * from 1, where later parts of the description replace earlier ones, and the maps are then joined
 * into files. For dumping, the files are cut into records, and the directory entries tell which
 * layout reads each data record. A value that would not encode to the same bytes again is dumped
 * as text or hexadecimal, which the writing side accepts in the same place. Problems detected here
 * are thrown through one function as DescriptionError.
 */
#include "qzmain/client_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "frame/client_files.h"
#include "frame/digit_field.h"
#include "frame/mbf.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "qzmain/form_layouts.h"

namespace qz {
namespace {

using Json = nlohmann::json;

// Being noreturn, it lets a function that must give a value, such as the nibble lambda in fromHex,
// end on a call to it.
[[noreturn]] void fail(const std::string& problem) { throw DescriptionError(problem); }

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

// Takes digits of either case, two to a byte with the high half first: "4f" gives 4 * 16 + 15 =
// 79. An empty text gives no bytes; callers compare the size with what they need.
std::basic_string<std::uint8_t> fromHex(const std::string& hex, const std::string& where) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    fail(where + ": \"" + hex + "\" is not hexadecimal");
  };
  // The loop reads digits in pairs, so the length must be known to be even before it starts.
  if (hex.size() % 2 != 0) fail(where + ": hexadecimal text of odd length");
  std::basic_string<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  return bytes;
}

// The result has one byte per character, so callers can compare its size with a field's width. "é"
// takes two bytes in the JSON text but one here.
std::string cp437Text(const Json& value, const std::string& where) {
  if (!value.is_string()) fail(where + " must be a string");
  auto bytes = utf8ToCp437(value.get_ref<const std::string&>());
  if (!bytes) fail(where + " holds a character outside code page 437");
  return *bytes;
}

// A repeated field "amount" becomes "amount1", "amount2" and so on, while a field that occurs once
// keeps its bare name. Encoding and decoding both name fields through here, which is what lets a
// dump be written back.
std::string fieldName(const FieldSpec& field, int index) {
  return field.count > 1 ? std::string(field.name) + std::to_string(index) : std::string(field.name);
}

// Nothing is checked here: the caller must have brought the bytes to the field's exact width, or
// the copy runs into the next field.
void put(RecordBytes& record, int offset, const std::string& bytes) {
  std::memcpy(record.data() + offset, bytes.data(), bytes.size());
}

// --- one record by its layout ---

void encodeField(RecordBytes& record, const FieldSpec& field, int index, const Json& value,
                 const std::string& where) {
  // The index counts from 1, as in the loops over field.count.
  const int at = field.offsetOf(index);
  const std::size_t width = static_cast<std::size_t>(field.width);
  switch (field.kind) {
    case FieldKind::text:
    case FieldKind::flag: {
      std::string text = cp437Text(value, where);
      // Measured after conversion, in stored bytes. A text that is too long is refused, not cut; a
      // shorter one is filled with blanks, so "AB" in a field of 4 is stored as "AB" and two
      // blanks.
      if (text.size() > width)
        fail(where + ": \"" + value.get<std::string>() + "\" is longer than " +
             std::to_string(width) + " characters");
      text.resize(width, ' ');
      put(record, at, text);
      return;
    }
    case FieldKind::digits: {
      std::string text;
      // A number written as 5.0 is not an integer to the JSON library, so it goes to the other
      // branch and is refused there for not being a string.
      if (value.is_number_integer()) {
        text = writeDigitField(value.get<long>(), width);
        // An empty text is how writeDigitField reports that the number does not fit the width.
        if (text.empty()) fail(where + ": " + value.dump() + " does not fit");
      } else {
        // Text is stored as given, digits or not. decodeField gives this form for fields whose
        // bytes a number would not reproduce.
        text = cp437Text(value, where);
        if (text.size() > width) fail(where + ": \"" + value.get<std::string>() + "\" is too long");
        text.resize(width, ' ');
      }
      put(record, at, text);
      return;
    }
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle: {
      std::uint8_t* bytes = record.data() + at;
      // Raw bytes are checked only for their count, so a bit pattern that no number encodes to can
      // still be stored.
      if (value.is_object() && value.contains("mbf")) {
        auto raw = fromHex(cp437Text(value["mbf"], where), where);
        if (raw.size() != width) fail(where + ": \"mbf\" must hold " + std::to_string(width) + " bytes");
        std::memcpy(bytes, raw.data(), width);
        return;
      }
      if (!value.is_number()) fail(where + " must be a number or {\"mbf\": hex}");
      // The encoder writes straight into the record, at the field's place. When it fails, the
      // exception abandons the whole record.
      bool encoded = field.kind == FieldKind::mbfDouble ? encodeMbfDouble(value.get<double>(), bytes)
                                                        : encodeMbfSingle(value.get<double>(), bytes);
      if (!encoded) fail(where + ": " + value.dump() + " is beyond the range of the file's reals");
      return;
    }
  }
}

Json decodeField(const RecordBytes& record, const FieldSpec& field, int index) {
  const std::uint8_t* bytes = record.data() + field.offsetOf(index);
  const std::size_t width = static_cast<std::size_t>(field.width);
  switch (field.kind) {
    case FieldKind::text:
    case FieldKind::flag: {
      std::string text = fieldText(record, field, index);
      // Only trailing blanks go, and encodeField puts them back. For an all-blank field
      // find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased and the value
      // is "".
      text.erase(text.find_last_not_of(' ') + 1);
      return cp437ToUtf8(text);
    }
    case FieldKind::digits: {
      std::string text = fieldText(record, field, index);
      int number = readDigitField(text);
      // The number is used only if writing it gives the stored bytes again. A field padded in
      // another way, or holding something other than digits, stays text.
      if (writeDigitField(number, width) == text) return number;
      text.erase(text.find_last_not_of(' ') + 1);
      return cp437ToUtf8(text);
    }
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle: {
      bool isDouble = field.kind == FieldKind::mbfDouble;
      double value = isDouble ? decodeMbfDouble(bytes) : decodeMbfSingle(bytes);
      // Eight bytes hold either kind of real; only the field's width is compared.
      std::uint8_t again[8] = {};
      // The value is encoded again and compared because different bytes can mean the same number:
      // in this format a zero exponent byte means 0 whatever the other bytes hold. Such a field is
      // dumped as {"mbf": hex} unless its bytes are the ones the encoder gives.
      bool same = (isDouble ? encodeMbfDouble(value, again) : encodeMbfSingle(value, again)) &&
                  std::memcmp(again, bytes, width) == 0;
      if (same) return value;
      return Json{{"mbf", toHex(bytes, width)}};
    }
  }
  // Reached only for a kind that no case handles; the value is then JSON null.
  return nullptr;
}

// Bytes of the record that no field of the layout covers.
std::vector<int> uncoveredBytes(const RecordLayout& layout) {
  // The offsets come out in rising order, and both encodeRecord and decodeRecord rely on that
  // order for "filler". In a record of 10 bytes with fields over 0 to 3 and 6 to 7, the result is
  // 4, 5, 8, 9.
  std::vector<bool> covered(static_cast<std::size_t>(layout.recordLength), false);
  for (const FieldSpec& f : layout.fields)
    for (int i = f.offset; i < f.end(); ++i) covered[static_cast<std::size_t>(i)] = true;
  std::vector<int> rest;
  for (int i = 0; i < layout.recordLength; ++i)
    if (!covered[static_cast<std::size_t>(i)]) rest.push_back(i);
  return rest;
}

// Builds the record in layers: zeros, then blanks in the text and digit fields, then the given
// fields, then the filler. A null `filler` leaves the bytes outside the fields at zero.
RecordBytes encodeRecord(const RecordLayout& layout, const Json& fields, const Json* filler,
                         const std::string& where) {
  // Zero bytes are also the stored form of the real 0, so amounts that are not given need no
  // encoding.
  RecordBytes record(static_cast<std::size_t>(layout.recordLength), 0);
  // Text fields not given are blank, amounts 0.
  for (const FieldSpec& f : layout.fields)
    if (f.kind == FieldKind::text || f.kind == FieldKind::flag || f.kind == FieldKind::digits)
      for (int i = f.offset; i < f.end(); ++i) record[static_cast<std::size_t>(i)] = ' ';
  // Null counts as no fields at all; any other value that is not an object is refused.
  if (!fields.is_null() && !fields.is_object()) fail(where + ": \"fields\" must be an object");
  // Spreads repeated fields out to one name each, so that a key leads to its field and its index
  // in one lookup.
  std::map<std::string, std::pair<const FieldSpec*, int>> byName;
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k) byName[fieldName(f, k)] = {&f, k};
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // An unknown name is refused, because a mistyped field would otherwise just print blank or
      // zero.
      auto known = byName.find(it.key());
      if (known == byName.end())
        fail(where + ": " + std::string(layout.name) + " has no field \"" + it.key() + "\"");
      encodeField(record, *known->second.first, known->second.second, it.value(),
                  where + "." + it.key());
    }
  }
  if (filler) {
    auto bytes = fromHex(cp437Text(*filler, where + ".filler"), where + ".filler");
    std::vector<int> rest = uncoveredBytes(layout);
    // The filler must cover the gaps exactly, since its bytes are dealt out by position: four
    // uncovered bytes need eight hexadecimal digits.
    if (bytes.size() != rest.size())
      fail(where + ".filler must hold " + std::to_string(rest.size()) + " bytes");
    for (std::size_t i = 0; i < rest.size(); ++i) record[static_cast<std::size_t>(rest[i])] = bytes[i];
  }
  return record;
}

Json decodeRecord(const RecordLayout& layout, const RecordBytes& record) {
  Json fields = Json::object();
  for (const FieldSpec& f : layout.fields)
    for (int k = 1; k <= f.count; ++k) fields[fieldName(f, k)] = decodeField(record, f, k);
  Json out = Json::object();
  out["fields"] = fields;
  std::vector<int> rest = uncoveredBytes(layout);
  bool allZero = true;
  std::basic_string<std::uint8_t> filler;
  for (int i : rest) {
    filler += record[static_cast<std::size_t>(i)];
    allZero = allZero && record[static_cast<std::size_t>(i)] == 0;
  }
  // Zero filler is left out because encodeRecord starts from zeros. A layout whose fields cover
  // every byte never gets a filler, as allZero then stays true.
  if (!allZero) out["filler"] = toHex(filler.data(), filler.size());
  return out;
}

// --- files ---

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test of the stream has to come after it to see
  // a write that fails only then.
  out.close();
  if (!out) fail("cannot write " + path + ": " + std::strerror(errno));
}

std::optional<std::string> readFile(const std::string& path) {
  int fd = openReadOnlyAnyCase(path);
  // Callers take no value as an absent file; a file that is there but empty gives an empty string
  // instead.
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) fail("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

std::string asBytes(const RecordBytes& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// The index counts from 0, while record numbers count from 1. The caller must make sure that the
// whole record lies within the file.
RecordBytes recordAt(const std::string& file, std::size_t index, std::size_t length) {
  return RecordBytes(reinterpret_cast<const std::uint8_t*>(file.data()) + index * length, length);
}

// Record n must land at (n - 1) * recordLength, so missing numbers are filled with zero records:
// keys 1, 2 and 5 give five records, with 3 and 4 all zeros. The map is ordered, so its last key
// is the highest number; an empty map gives an empty file.
std::string joinRecords(std::map<int, RecordBytes>& records, int recordLength) {
  std::string file;
  int last = records.empty() ? 0 : records.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    auto it = records.find(n);
    if (it == records.end())
      file += std::string(static_cast<std::size_t>(recordLength), '\0');
    else
      file += asBytes(it->second);
  }
  return file;
}

// Bytes after the last whole record, which no record can carry. The dump stores them under the
// same keys, so a file of uneven length comes back with its full length.
std::string trailingBytes(const Json& description, const char* key) {
  if (!description.contains(key)) return std::string();
  auto bytes = fromHex(cp437Text(description[key], key), key);
  return std::string(bytes.begin(), bytes.end());
}

// The directory and records QZMAIN lays out itself from "forms".
void layOutForms(const Json& forms, std::map<int, RecordBytes>& directory,
                 std::map<int, RecordBytes>& data) {
  if (!forms.is_array()) fail("\"forms\" must be an array");
  // Form i, counted from 0, gets directory record 2 + i and data record 3 + i, because directory
  // record 1 is the header and data records 1 and 2 are the client's and the dependents'.
  const int entries = static_cast<int>(forms.size());
  std::map<std::string, std::vector<int>> instancesOf;  // code -> entry indexes
  for (int i = 0; i < entries; ++i) {
    const Json& form = forms[static_cast<std::size_t>(i)];
    std::string where = "forms[" + std::to_string(i) + "]";
    if (!form.is_object() || !form.contains("form")) fail(where + " needs a \"form\" code");
    std::string code = cp437Text(form["form"], where + ".form");
    const RecordLayout* layout = formLayout(code);
    if (!layout) fail(where + ": no layout for form code \"" + code + "\"");
    instancesOf[code].push_back(i);
    const Json* filler = form.contains("filler") ? &form["filler"] : nullptr;
    data[3 + i] = encodeRecord(*layout, form.value("fields", Json::object()), filler, where);
  }
  // The header's number counts all directory records, itself included, and so is also the number
  // of the last entry: three forms give 4, no forms give 1.
  Json header = {{"instanceNumber", 1 + entries}};
  directory[1] = encodeRecord(kDirectoryLayout, header, nullptr, "directory header");
  // A second pass, since an entry can name the next one of its form only when all forms are known.
  // For codes A, B, A the indexes of A are 0 and 2: entry 2 is instance 1 with nextEntry 2 + 2 =
  // 4, and entry 4 is instance 2 with nextEntry 0, which ends the chain.
  for (const auto& [code, indexes] : instancesOf) {
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      int i = indexes[k];
      // The code was converted to code page 437 above; encodeRecord expects JSON text and converts
      // it again, so it has to go back to UTF-8 here.
      Json entry = {{"formCode", cp437ToUtf8(code)},
                    {"instanceNumber", static_cast<int>(k) + 1},
                    {"dataRecord", 3 + i},
                    {"nextEntry", k + 1 < indexes.size() ? indexes[k + 1] + 2 : 0}};
      directory[2 + i] = encodeRecord(kDirectoryLayout, entry, nullptr, "directory entry");
    }
  }
}

}  // namespace

void writeClientFiles(const Json& description, const std::string& baseName) {
  if (!description.is_object()) fail("the description must be a JSON object");
  std::map<int, RecordBytes> directory;
  std::map<int, RecordBytes> data;

  // A "directory" is taken as it stands, and "forms" is then not looked at: the data records have
  // to come from "records".
  if (description.contains("directory")) {
    const Json& list = description["directory"];
    if (!list.is_array()) fail("\"directory\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i)
      directory[static_cast<int>(i) + 1] =
          encodeRecord(kDirectoryLayout, list[i], nullptr, "directory[" + std::to_string(i) + "]");
  } else {
    layOutForms(description.value("forms", Json::array()), directory, data);
  }

  // Runs after the forms are laid out, so a record given here replaces the one a form put at that
  // number. If a number occurs twice, the later one stays.
  if (description.contains("records")) {
    const Json& list = description["records"];
    if (!list.is_array()) fail("\"records\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      std::string where = "records[" + std::to_string(i) + "]";
      if (!entry.is_object() || !entry.contains("record") || !entry["record"].is_number_integer() ||
          entry["record"].get<int>() < 1)
        fail(where + " needs a record number from 1");
      int number = entry["record"].get<int>();
      // Raw bytes need no layout and win over any "layout" or "fields" in the same entry.
      if (entry.contains("hex")) {
        auto bytes = fromHex(cp437Text(entry["hex"], where + ".hex"), where + ".hex");
        if (bytes.size() != kReturnRecordLength) fail(where + ".hex must hold 512 bytes");
        data[number] = RecordBytes(bytes.begin(), bytes.end());
        continue;
      }
      std::string layoutName = entry.contains("layout") ? cp437Text(entry["layout"], where) : "";
      // The client record is recognised by its layout's name and forms by their code, the same two
      // spellings dumpClientFiles writes.
      const RecordLayout* layout =
          layoutName == kClientRecordLayout.name ? &kClientRecordLayout : formLayout(layoutName);
      if (!layout) fail(where + ": unknown layout \"" + layoutName + "\"");
      const Json* filler = entry.contains("filler") ? &entry["filler"] : nullptr;
      data[number] = encodeRecord(*layout, entry.value("fields", Json::object()), filler, where);
    }
  }
  // A "clientRecord" wins over a record 1 from "records"; with neither, an empty client record is
  // made. With the step for record 2 below, the return data file always has at least two records.
  if (!data.count(1) || description.contains("clientRecord"))
    data[1] = encodeRecord(kClientRecordLayout, description.value("clientRecord", Json::object()),
                           nullptr, "clientRecord");
  // Record 2, the dependents: by its named fields when given, else zeros.
  if (description.contains("dependents"))
    data[2] = encodeRecord(kDependentsLayout, description["dependents"], nullptr, "dependents");
  else if (!data.count(2))
    data[2] = RecordBytes(kReturnRecordLength, 0);

  // Both maps are finished by now, so a bad field or record has been refused before either file is
  // opened.
  writeFile(directoryPath(baseName),
            joinRecords(directory, kDirectoryRecordLength) + trailingBytes(description, "directoryTrailing"));
  writeFile(returnDataPath(baseName),
            joinRecords(data, kReturnRecordLength) + trailingBytes(description, "recordsTrailing"));

  // Without a "notepad" the .Not file is not touched; an empty array writes an empty file.
  if (description.contains("notepad")) {
    const Json& lines = description["notepad"];
    std::string text;
    // The hexadecimal form is for notepads that do not end in a line break, since each listed line
    // gets one.
    if (lines.is_object() && lines.contains("hex")) {
      auto bytes = fromHex(cp437Text(lines["hex"], "notepad.hex"), "notepad.hex");
      text.assign(bytes.begin(), bytes.end());
    } else {
      if (!lines.is_array()) fail("\"notepad\" must be an array of lines");
      for (std::size_t i = 0; i < lines.size(); ++i)
        text += cp437Text(lines[i], "notepad[" + std::to_string(i) + "]") + "\r\n";
    }
    writeFile(baseName + ".Not", text);
  }
}

Json dumpClientFiles(const std::string& baseName) {
  Json out = Json::object();
  auto directoryFile = readFile(directoryPath(baseName));
  auto dataFile = readFile(returnDataPath(baseName));
  // One of the two files is enough; the part for the other is then an empty array.
  if (!directoryFile && !dataFile) fail("no client files " + baseName + ".FOR or .CLI");

  std::map<int, std::string> codeOfRecord;  // return data record -> form code
  Json directory = Json::array();
  if (directoryFile) {
    std::size_t count = directoryFile->size() / kDirectoryRecordLength;
    for (std::size_t i = 0; i < count; ++i) {
      RecordBytes record = recordAt(*directoryFile, i, kDirectoryRecordLength);
      directory.push_back(decodeRecord(kDirectoryLayout, record)["fields"]);
      // The first record is the header, so its dataRecord field links to no form.
      if (i > 0) {
        int dataRecord = readDigitField(fieldText(record, kDirectoryLayout.field("dataRecord")));
        // emplace keeps the first entry that names a record, so a record shared by two entries is
        // decoded by the earlier entry's form.
        codeOfRecord.emplace(dataRecord, fieldText(record, kDirectoryLayout.field("formCode")));
      }
    }
    std::size_t rest = directoryFile->size() % kDirectoryRecordLength;
    if (rest)
      out["directoryTrailing"] = toHex(
          reinterpret_cast<const std::uint8_t*>(directoryFile->data()) + count * kDirectoryRecordLength, rest);
  }
  out["directory"] = directory;

  Json records = Json::array();
  if (dataFile) {
    std::size_t count = dataFile->size() / kReturnRecordLength;
    for (std::size_t i = 0; i < count; ++i) {
      int number = static_cast<int>(i) + 1;
      RecordBytes record = recordAt(*dataFile, i, kReturnRecordLength);
      // Stays null for a record that no entry names, or whose form has no layout; such a record is
      // dumped as raw bytes. Record 1 gets the client layout whatever the directory says.
      const RecordLayout* layout = nullptr;
      if (number == 1) {
        layout = &kClientRecordLayout;
      } else if (auto it = codeOfRecord.find(number); it != codeOfRecord.end()) {
        layout = formLayout(it->second);
      }
      Json entry;
      if (layout) {
        entry = decodeRecord(*layout, record);
        entry["layout"] = cp437ToUtf8(number == 1 ? std::string(layout->name) : std::string(layout->formCode));
      } else {
        entry["hex"] = toHex(record.data(), record.size());
      }
      entry["record"] = number;
      records.push_back(entry);
    }
    // With records of 512 bytes, a file of 1300 bytes gives two records and 1300 - 1024 = 276
    // trailing bytes.
    std::size_t rest = dataFile->size() % kReturnRecordLength;
    if (rest)
      out["recordsTrailing"] = toHex(
          reinterpret_cast<const std::uint8_t*>(dataFile->data()) + count * kReturnRecordLength, rest);
  }
  out["records"] = records;

  if (auto notepad = readFile(baseName + ".Not")) {
    Json lines = Json::array();
    std::string::size_type start = 0;
    // Turns false when text is left after the last CR LF: "a", CR LF, "b" cannot be given as lines
    // without adding a line break, so the whole file is dumped as hexadecimal. An empty file never
    // enters the loop and gives an empty array.
    bool exact = true;
    while (start < notepad->size()) {
      std::string::size_type end = notepad->find("\r\n", start);
      if (end == std::string::npos) {
        exact = false;
        break;
      }
      lines.push_back(cp437ToUtf8(notepad->substr(start, end - start)));
      start = end + 2;
    }
    if (exact)
      out["notepad"] = lines;
    else
      out["notepad"] = Json{{"hex", toHex(reinterpret_cast<const std::uint8_t*>(notepad->data()), notepad->size())}};
  }
  return out;
}

void applyDescriptionState(const Json& description, SharedState& state) {
  // Without a "state" the caller's values are left as they are.
  if (!description.contains("state")) return;
  const Json& values = description["state"];
  if (!values.is_object()) fail("\"state\" must be an object");
  // The state file's own reader checks every value and its type.
  SharedState given = parseSharedState(values.dump(), "description \"state\"");
  // Goes by the keys that were given, not by the parsed state, because the latter also has members
  // the description did not mention, and copying those would overwrite the caller's values. A
  // further value to be taken from descriptions needs its own branch here, or its key is refused.
  for (auto it = values.begin(); it != values.end(); ++it) {
    const std::string& key = it.key();
    if (key == "returnNames") state.returnNames = given.returnNames;
    else if (key == "taxpayerName") state.taxpayerName = given.taxpayerName;
    else if (key == "taxpayerSsn") state.taxpayerSsn = given.taxpayerSsn;
    else if (key == "spouseName") state.spouseName = given.spouseName;
    else if (key == "spouseSsn") state.spouseSsn = given.spouseSsn;
    else if (key == "taxpayerOccupation") state.taxpayerOccupation = given.taxpayerOccupation;
    else if (key == "spouseOccupation") state.spouseOccupation = given.spouseOccupation;
    else if (key == "filingStatus") state.filingStatus = given.filingStatus;
    else if (key == "claimedAsDependent") state.claimedAsDependent = given.claimedAsDependent;
    else if (key == "printerCodes") state.printerCodes = given.printerCodes;
    else if (key == "returnLineValues") state.returnLineValues = given.returnLineValues;
    else if (key == "messageBoxRow") state.messageBoxRow = given.messageBoxRow;
    else fail("\"state\" has no value \"" + key + "\" that the main module fills");
  }
}

}  // namespace qz
