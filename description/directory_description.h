// The form directory as QZMAIN lays it out from a description's "forms", and
// as a dump reads it back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/record_layout.h"

namespace qz {

// From "forms" ([{"form": code, "fields": ..., "filler": ...}, ...]): the
// header (directory record 1), entry i in directory record 2 + i pointing at
// return data record 3 + i, instances of one code numbered from 1 and
// chained by nextEntry. Throws Refusal; adds to `warnings` what
// the forms would print otherwise than given.
void layOutForms(const nlohmann::json& forms, std::map<int, RecordBytes>& directory,
                 std::map<int, RecordBytes>& data, std::vector<std::string>& warnings);

// The form code of each return data record an entry (record 2 on) points at;
// the first entry for a record wins.
std::map<int, std::string> formCodesByRecord(const std::string& directoryFile);

}  // namespace qz
