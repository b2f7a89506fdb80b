/*
 * Turns UTF-8 form rows into CP437 strings and hands them out by number from 1; loadFormText works
 * on a copy, so translating it leaves the module's table unchanged.
 */
#include "frame/form_text.h"

#include <string>
#include <utility>

#include "platform/check.h"
#include "platform/cp437.h"

namespace qz {

void translateBoxCharacters(std::string& row) {
  for (char& c : row) {
    // Where char is signed, 0xB3 reads as -77 and would match no case without the cast.
    switch (static_cast<unsigned char>(c)) {
      case 0xB3: case 0xC3: case 0xB4:  // │ ├ ┤
        c = '|';
        break;
      case 0xC2: case 0xC4: case 0xC1: case 0xC5:  // ┬ ─ ┴ ┼
      case 0xDA: case 0xC0: case 0xBF: case 0xD9:  // ┌ └ ┐ ┘
        c = '-';
        break;
      case 0xB0: case 0xB1: case 0xB2:  // ░ ▒ ▓
        c = '#';
        break;
      default:
        break;
    }
  }
}

FormText::FormText(std::initializer_list<std::string_view> rows) {
  rows_.reserve(rows.size());
  for (std::string_view text : rows) {
    auto bytes = utf8ToCp437(text);
    if (!bytes) {
      // rows_ holds the rows already converted, so with two stored the failing one is row 3.
      programmingError("form text row " + std::to_string(rows_.size() + 1) +
                       " has a character outside code page 437");
    }
    rows_.push_back(std::move(*bytes));
  }
}

const std::string& FormText::row(int n) const {
  if (n < 1 || n > size()) {
    programmingError("form text has no row " + std::to_string(n));
  }
  return rows_[static_cast<std::size_t>(n - 1)];
}

std::string& FormText::row(int n) {
  // as_const selects the const overload and its range check; without it this would call itself
  // endlessly.
  return const_cast<std::string&>(std::as_const(*this).row(n));
}

void FormText::translateBoxCharacters() {
  // Unqualified, the name would find this member, which takes no argument.
  for (std::string& row : rows_) qz::translateBoxCharacters(row);
}

FormText loadFormText(const FormText& table, bool plainCharacters) {
  FormText text = table;
  if (plainCharacters) text.translateBoxCharacters();
  return text;
}

}  // namespace qz
