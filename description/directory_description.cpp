/*
 * Builds the form directory and the matching return data records in step, and reads the
 * directory's links back. layOutForms makes two passes: the first checks and encodes each form and
 * groups entry indexes by form code, the second writes the directory entries, which need the
 * finished groups to find their successors. formCodesByRecord follows the same links from the
 * bytes of a directory file.
 */
#include "description/directory_description.h"

#include <vector>

#include "platform/message_text.h"
#include "frame/client_files.h"
#include "platform/cp437.h"
#include "description/client_file_io.h"
#include "errors/refusal.h"
#include "description/description_text.h"
#include "description/form_layouts.h"
#include "description/record_description.h"

namespace qz {

using Json = nlohmann::json;

// Both maps are filled in place and not cleared first. A Refusal at a later form leaves the data
// records of the earlier ones behind, so the maps are complete only after a normal return.
void layOutForms(const Json& forms, std::map<int, RecordBytes>& directory,
                 std::map<int, RecordBytes>& data, std::vector<std::string>& warnings) {
  if (!forms.is_array()) throw Refusal("\"forms\" must be an array");
  // Each form is a record of the return data after the client's two, which
  // hold at most kMaxClientFileRecords: the modules read no more.
  constexpr std::size_t kMostForms = kMaxClientFileRecords - 2;
  // Checked before the count is narrowed to int and before any record is encoded.
  if (forms.size() > kMostForms)
    throw Refusal("\"forms\" lists " + std::to_string(forms.size()) + " forms, more than a client's files hold (at most " +
                           std::to_string(kMostForms) + ")");
  const int entries = static_cast<int>(forms.size());
  std::map<std::string, std::vector<int>> instancesOf;  // code -> entry indexes
  for (int i = 0; i < entries; ++i) {
    const Json& form = forms[static_cast<std::size_t>(i)];
    std::string where = "forms[" + std::to_string(i) + "]";
    if (!form.is_object() || !form.contains("form"))
      throw Refusal(where + " needs a \"form\": one of " + formNamesList());
    static const std::string kFormKeys[] = {"form", "fields", "filler", "instanceNumber"};
    refuseUnknownKeys(form, kFormKeys, where, "key");
    const std::string named = descriptionText(form["form"], where + ".form");
    const RecordLayout* layout = formLayoutNamed(named);
    // The name is in code page 437 by now, so the message turns it back into UTF-8.
    if (!layout)
      throw Refusal(where + ".form: no form \"" + escapedControls(cp437ToUtf8(named)) +
                             "\"; the forms are " + formNamesList());
    const std::string code(layout->formCode);
    // Grouped by the layout's code, not the name given, so all names that find one layout share a
    // chain. Indexes are added in rising order, so chains run forward.
    instancesOf[code].push_back(i);
    const Json* filler = form.contains("filler") ? &form["filler"] : nullptr;
    data[3 + i] = encodeRecord(*layout, form.value("fields", Json::object()), filler, where, &warnings);
  }
  // The header's instanceNumber counts the directory's records, itself included: 4 for three
  // forms, 1 for none.
  Json header = {{"instanceNumber", 1 + entries}};
  directory[1] = encodeRecord(kDirectoryLayout, header, nullptr, "directory header");
  for (const auto& [code, indexes] : instancesOf) {
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      int i = indexes[k];
      // The instance's number among its form's: its place, unless the form
      // says otherwise (a record of Form 4255 holds two properties).
      const Json& form = forms[static_cast<std::size_t>(i)];
      // A given number changes only what the entry says; the chain still follows the order of the
      // list.
      Json instance = form.value("instanceNumber", Json(static_cast<int>(k) + 1));
      // For forms A, B, A, the group of A is {0, 2}: its first entry is directory record 2, with
      // data record 3 and nextEntry 2 + 2 = 4; its last is record 4, with data record 5 and
      // nextEntry 0, which ends the chain.
      Json entry = {{"formCode", cp437ToUtf8(code)},
                    {"instanceNumber", instance},
                    {"dataRecord", 3 + i},
                    {"nextEntry", k + 1 < indexes.size() ? indexes[k + 1] + 2 : 0}};
      directory[2 + i] = encodeRecord(kDirectoryLayout, entry, nullptr, "directory entry");
    }
  }
}

std::map<int, std::string> formCodesByRecord(const std::string& directoryFile) {
  std::map<int, std::string> codes;
  const std::size_t count = directoryFile.size() / kDirectoryRecordLength;
  // Starts past the header. The division drops an incomplete record at the end, and an empty file
  // gives an empty map.
  for (std::size_t n = 2; n <= count; ++n) {
    RecordBytes entry = recordOf(directoryFile, n, kDirectoryRecordLength);
    codes.emplace(readDigits(entry, kDirectoryLayout.field("dataRecord")),
                  fieldText(entry, kDirectoryLayout.field("formCode")));
  }
  return codes;
}

}  // namespace qz
