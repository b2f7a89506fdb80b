#include "description/file_kinds.h"

#include "frame/client_files.h"
#include "platform/text_case.h"
#include "state/shared_state.h"

namespace qz {
namespace {

// Far above any client's description (a whole household is 30 KB, a dump
// with a long notepad a few MiB), far below what memory holds.
constexpr long long kMaxDescriptionBytes = 64LL << 20;

// In the order of FileKind; the longer of two endings that end alike first
// where kindOfName looks.
constexpr FileKindFacts kFacts[kFileKinds] = {
    {FileKind::directory, ".FOR", "a form directory", maxClientFileBytes(kDirectoryRecordLength)},
    {FileKind::returnData, ".CLI", "a return data file", maxClientFileBytes(kReturnRecordLength)},
    {FileKind::notepad, ".Not", "a notepad", kMaxNotepadBytes},
    {FileKind::keptState, ".state.json", "a kept state", kMaxStateFileBytes},
    {FileKind::description, ".json", "a description", kMaxDescriptionBytes},
};

}  // namespace

const FileKindFacts& factsOf(FileKind kind) { return kFacts[static_cast<std::size_t>(kind)]; }

std::optional<FileKind> kindOfName(std::string_view fileName) {
  for (const FileKindFacts& facts : kFacts)
    if (fileName.size() > facts.ending.size() && endsWithIgnoringCase(fileName, facts.ending)) return facts.kind;
  return std::nullopt;
}

}  // namespace qz
