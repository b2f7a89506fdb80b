// The kinds of file a client has, each with its ending and the most it may
// hold: the one table that the dump, the print run, the batch and the
// server read files by.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qz {

enum class FileKind {
  directory,   // <base>.FOR
  returnData,  // <base>.CLI
  notepad,     // <base>.Not
  keptState,   // <base>.state.json, the state values kept beside the files
  description  // <base>.json, a client description
};
inline constexpr std::size_t kFileKinds = 5;

struct FileKindFacts {
  FileKind kind;
  std::string_view ending;  // as QZMAIN writes it; the modules take any letter case
  std::string_view what;    // "a kept state", for messages
  // The most the file may hold: for the record files and the notepad, as
  // the modules take them (frame/client_files.h); for a kept state, what a
  // state file may be (state/shared_state.h), since its values go into one.
  long long maxBytes;
};

const FileKindFacts& factsOf(FileKind kind);
inline std::string_view endingOf(FileKind kind) { return factsOf(kind).ending; }
inline long long largestFile(FileKind kind) { return factsOf(kind).maxBytes; }

// The kind whose ending `fileName` has, in any letter case, with a name
// before it (".state.json" before ".json"); nullopt for none.
std::optional<FileKind> kindOfName(std::string_view fileName);

}  // namespace qz
