// What looks wrong in a client's files. The modules print what the files
// hold, as they are; these checks tell a user, before the paper is trusted,
// where the files look damaged: a directory entry naming a return data
// record the file does not have, two entries sharing one record, an amount
// wider than any form's amount column, a text holding control bytes.
#pragma once

#include <string>
#include <vector>

namespace qz {

// Amounts beyond this print as overflow ("%123,456,789") in every form.
inline constexpr double kWidestPrintableAmount = 99999999.5;
// Warnings past this many are counted, not listed.
inline constexpr std::size_t kMaxClientWarnings = 20;

// One line per finding, naming the file, the record and the field; empty
// when nothing looks wrong. Reads <base>.FOR and <base>.CLI as the modules
// find them (any letter case); a file that is missing gives no warning.
// Throws Refusal when a file cannot be read.
std::vector<std::string> clientWarnings(const std::string& baseName);

}  // namespace qz
