/*
 * Finds record layouts by code or by printed name, and spells those names for messages. The
 * lookups walk formLayouts, gathered once from the registered modules, and return the registry's
 * own layout pointers or null. formLayoutNamed tries the exact code first, then compares each
 * layout's code and formName's short name, ignoring case and trailing blanks.
 */
#include "description/form_layouts.h"

#include <vector>

#include "modules/registry.h"
#include "platform/text_case.h"

namespace qz {
namespace {

// A layout named otherwise than "Form NNNN": by the name on its paper.
struct OtherName {
  std::string_view formCode;
  std::string_view name;
};
// The code is compared whole, so its trailing blank has to stay.
constexpr OtherName kOtherNames[] = {{"W2 ", "W-2"}};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const RecordLayout* const> formLayouts() {
  // Built at the first call and kept until the program ends, so the returned span stays valid.
  static const std::vector<const RecordLayout*> layouts = [] {
    std::vector<const RecordLayout*> list;
    for (const RegisteredModule& row : registeredModules())
      if (row.layout) list.push_back(row.layout);
    return list;
  }();
  return layouts;
}

const RecordLayout* formLayout(std::string_view formCode) {
  for (const RecordLayout* layout : formLayouts())
    if (layout->formCode == formCode) return layout;
  return nullptr;
}

std::string formName(const RecordLayout& layout) {
  for (const OtherName& other : kOtherNames)
    if (other.formCode == layout.formCode) return std::string(other.name);
  constexpr std::string_view kPrefix = "Form ";
  std::string_view name = layout.name;
  // "Form 3903" becomes "3903"; a name without the prefix stays whole.
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  return std::string(name);
}

const RecordLayout* formLayoutNamed(std::string_view name) {
  if (const RecordLayout* exact = formLayout(name)) return exact;
  const std::string_view given = withoutTrailingBlanks(name);
  for (const RecordLayout* layout : formLayouts()) {
    // Without the empty check, a blank name would match a layout whose code is all blanks.
    if (!given.empty() && sameIgnoringCase(given, withoutTrailingBlanks(layout->formCode)))
      return layout;
    const std::string shortName = formName(*layout);
    if (sameIgnoringCase(given, shortName) || sameIgnoringCase(given, "Form " + shortName))
      return layout;
  }
  return nullptr;
}

std::string formNamesList() {
  std::string list;
  for (const RecordLayout* layout : formLayouts()) {
    appendListed(list, formName(*layout) + " (code " + std::string(withoutTrailingBlanks(layout->formCode)) + ")");
  }
  return list;
}

}  // namespace qz
