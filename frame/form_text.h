// A form's fixed text: its numbered rows as CP437 bytes.
//
// Modules write their rows in the source as readable text; loading turns
// them into the printer's bytes and, for printers without box-drawing
// characters, into plain ones.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The box-drawing set: "│├┤" become "|", "┬─┴┼┌└┐┘" become "-", "░▒▓" "#".
void translateBoxCharacters(std::string& cp437Row);

class FormText {
 public:
  FormText() = default;
  // `rows` in UTF-8; a character without a CP437 byte is a programming
  // error and aborts.
  FormText(std::initializer_list<std::string_view> rows);

  // Row n, counted from 1; n outside the table is a programming error.
  const std::string& row(int n) const;
  // The same row, to be filled in place (check-box marks and the like).
  std::string& row(int n);
  int size() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }

  void translateBoxCharacters();

 private:
  std::vector<std::string> rows_;
};

// A copy of the module's form text, translated when plainCharacters is set.
FormText loadFormText(const FormText& table, bool plainCharacters);

}  // namespace qz
