// A form's fixed text: its numbered lines as CP437 bytes.
//
// Modules write their lines in the source as readable text; loading turns
// them into the printer's bytes and, for printers without box-drawing
// characters, into plain ones.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The box-drawing set: "│├┤" become "|", "┬─┴┼┌└┐┘" become "-", "░▒▓" "#".
void translateBoxCharacters(std::string& cp437Line);

class FormText {
 public:
  FormText() = default;
  // `lines` in UTF-8; a character without a CP437 byte is a programming
  // error and aborts.
  FormText(std::initializer_list<std::string_view> lines);

  // Line n, counted from 1; n outside the table is a programming error.
  const std::string& line(int n) const;
  // The same line, to be filled in place (check-box marks and the like).
  std::string& line(int n);
  int size() const { return static_cast<int>(lines_.size()); }
  bool empty() const { return lines_.empty(); }

  void translateBoxCharacters();

 private:
  std::vector<std::string> lines_;
};

// A copy of the module's form text, translated when plainCharacters is set.
FormText loadFormText(const FormText& table, bool plainCharacters);

}  // namespace qz
