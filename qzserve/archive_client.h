// One client's summary in the archive's listing: the names on its return
// and the identifying number (from its kept state values, else its
// description), the forms a print of it prints, whether it has a notepad,
// when its files last changed, and what makes them unusable or looks wrong.
// Reads the archive's files only, each opened as data that others made
// (a regular file inside the folder, of a size a client file can have).
#pragma once

#include <optional>
#include <string>

#include "qzserve/archive_listing.h"

namespace qz::serve {

// An archive file's bytes, or why it cannot be read.
struct FileBytes {
  std::optional<std::string> bytes;
  std::string problem;  // when there are none
};

// The file `name` of `folder`, its exact name only, at most the size a file
// of `kind` can have.
FileBytes readArchiveFile(const std::string& folder, const std::string& name, FileKind kind);

// Fills the summary of `client`, whose base and files are set. Never throws
// for what the files hold: a damaged file is said in `damage`.
void summarizeClient(const std::string& folder, ArchiveClient& client);

// A description's base name as the listing groups it: its "client" when
// that is a plain file name, else the file's own name without ".json";
// nullopt when the JSON is no client description.
std::optional<std::string> descriptionBase(const std::string& text, const std::string& fileName,
                                           bool& notJson);

}  // namespace qz::serve
