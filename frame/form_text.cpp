#include "frame/form_text.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"

namespace qz {

void translateBoxCharacters(std::string& line) {
  for (char& c : line) {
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

FormText::FormText(std::initializer_list<std::string_view> lines) {
  lines_.reserve(lines.size());
  for (std::string_view text : lines) {
    auto bytes = utf8ToCp437(text);
    if (!bytes) {
      std::fprintf(stderr, "form text line %zu has a character outside code page 437\n",
                   lines_.size() + 1);
      std::abort();
    }
    lines_.push_back(std::move(*bytes));
  }
}

const std::string& FormText::line(int n) const {
  if (n < 1 || n > size()) {
    std::fprintf(stderr, "form text has no line %d\n", n);
    std::abort();
  }
  return lines_[static_cast<std::size_t>(n - 1)];
}

std::string& FormText::line(int n) {
  return const_cast<std::string&>(std::as_const(*this).line(n));
}

void FormText::translateBoxCharacters() {
  for (std::string& line : lines_) qz::translateBoxCharacters(line);
}

FormText loadFormText(const FormText& table, bool plainCharacters) {
  FormText text = table;
  if (plainCharacters) text.translateBoxCharacters();
  return text;
}

}  // namespace qz
