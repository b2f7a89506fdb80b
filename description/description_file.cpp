// Reading a description file, and the base name it gives the client.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/message_text.h"
#include "platform/path_names.h"

#include "description/client_description.h"

namespace qz {

using Json = nlohmann::json;

namespace {

// Line and column (from 1, the column in characters) of a byte of the text.
std::string placeOf(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // a character's first byte
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where the text's key number `ordinal` (from 0, in the order the parser
// meets them) starts. The text up to it is valid JSON.
std::size_t keyStart(const std::string& text, std::size_t ordinal) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    const std::size_t start = i;
    for (++i; i < text.size() && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    std::size_t after = i + 1;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                   text[after] == '\n' || text[after] == '\r'))
      ++after;
    if (after < text.size() && text[after] == ':' && seen++ == ordinal) return start;
  }
  return text.size();
}

// The first key given twice in one object, found while parsing: the parser
// itself would keep the last value and say nothing.
struct DuplicateKeys {
  std::vector<std::map<std::string, std::size_t>> open;  // each open object's keys
  std::size_t keys = 0;
  std::optional<std::string> key;
  std::size_t first = 0;
  std::size_t second = 0;

  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open.emplace_back(); break;
      case Json::parse_event_t::object_end: open.pop_back(); break;
      case Json::parse_event_t::key: {
        const auto [it, isNew] = open.back().emplace(parsed.get<std::string>(), keys);
        if (!isNew && !key) {
          key = parsed.get<std::string>();
          first = it->second;
          second = keys;
        }
        ++keys;
        break;
      }
      default: break;
    }
    return true;
  }
};

}  // namespace

Json parseDescription(const std::string& text, const std::string& path) {
  DuplicateKeys duplicates;
  Json description;
  try {
    description = Json::parse(text, std::ref(duplicates));
  } catch (const Json::parse_error& problem) {
    // nlohmann's message: "[json.exception.parse_error.101] parse error at
    // line 1, column 12: syntax error ..."; the place is said here instead.
    std::string what = problem.what();
    const std::size_t said = what.find(": ", what.find("parse error"));
    what = said == std::string::npos ? std::string("not JSON") : what.substr(said + 2);
    throw Refusal(path + " is not valid JSON: at " +
                           placeOf(text, problem.byte == 0 ? 0 : problem.byte - 1) + ": " + what);
  } catch (const Json::exception& problem) {
    // A number beyond a double's range, which the parser refuses with no
    // place: "[json.exception.out_of_range.406] number overflow parsing ...".
    std::string what = problem.what();
    const std::size_t said = what.find("] ");
    throw Refusal(path + " is not valid JSON: " +
                           (said == std::string::npos ? what : what.substr(said + 2)));
  }
  if (duplicates.key)
    throw Refusal(path + " gives the key \"" + escapedControls(*duplicates.key) + "\" twice in one object, at " +
                           placeOf(text, keyStart(text, duplicates.first)) + " and at " +
                           placeOf(text, keyStart(text, duplicates.second)) +
                           "; give each key once");
  return description;
}

Json readDescriptionFile(const std::string& path, FileKind kind) {
  // Only a regular file: a pipe in its place would hold the run.
  WholeFile file = readDataFile(path, largestFile(kind), /*insideFolder=*/false, /*anyCase=*/false);
  const std::string what(factsOf(kind).what);
  if (file.errorNumber == err::kPathFileAccess && file.detail.find(" is larger than ") != std::string::npos)
    throw Refusal(path + " is larger than " + what + " can be (" + std::to_string(largestFile(kind) >> 20) + " MiB)");
  if (file.errorNumber == err::kPathFileAccess && file.osError == 0) throw Refusal(file.detail);
  // Why it cannot be read is the user's next step: a name mistyped, a file
  // not theirs to read.
  if (file.errorNumber != 0)
    throw Refusal("cannot read " + path + (file.osError != 0 ? ": " + std::string(std::strerror(file.osError)) : ""));
  if (std::optional<std::string> problem = jsonNestingProblem(file.bytes))
    throw Refusal(path + " " + *problem + "; " + what + " is not that deep");
  return parseDescription(file.bytes, path);
}

namespace {

// A client's base name is a plain file name, as the package's client names
// are: it must not lead into another folder, nor be a folder itself.
void checkPlainClientName(const std::string& name, const std::string& from) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    throw Refusal(from + " \"" + escapedControls(name) +
                           "\" is not a client name: a plain file name is needed, without a "
                           "folder (print existing files elsewhere with --base PATH)");
  // A name is shown in lists, messages and addresses: printable text only.
  if (const std::optional<ControlByte> control = firstControlByte(name)) {
    std::size_t character = 0;  // the control byte's place in characters
    for (std::size_t i = 0; i < control->place; ++i)
      if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) ++character;
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", control->value);
    throw Refusal(from + " \"" + escapedControls(name) + "\" holds the control byte " +
                           code + " at character " + std::to_string(character) +
                           ": a client name is printable text");
  }
}

}  // namespace

std::string descriptionBaseName(const Json& description, const std::string& descriptionPath) {
  std::string name;
  if (description.is_object() && description.contains("client")) {
    if (!description["client"].is_string())
      throw Refusal(descriptionPath + ": \"client\" must be a text, the client's base name");
    name = description["client"].get<std::string>();
    checkPlainClientName(name, descriptionPath + ": \"client\"");
  } else {
    // The description's own file name without its ending.
    name = nameOf(descriptionPath);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    checkPlainClientName(name, "the client name taken from " + descriptionPath + ",");
  }
  return besideOf(descriptionPath, name);
}

}  // namespace qz
