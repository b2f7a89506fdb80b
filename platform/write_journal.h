// The journal of a replacement of files in one folder, so that a writer
// killed at any moment (SIGKILL, a lost machine) leaves a set of files that
// the next writer or reader of the folder can make whole again.
//
// The journal is FOLDER/.qzwrite.intent while the new files are being
// written: it names, for every target, the new file, the second name the old
// file gets, and whether there was an old file. Once every new file is
// written and synced, the journal is renamed to FOLDER/.qzwrite.commit,
// the point after which the new version stands; then the new files are
// renamed into place and the journal removed. Whoever finds
//   - an intent puts the old version back: the old files under their names,
//     the new ones and the second names gone;
//   - a commit finishes it: every new file still under its temporary name
//     renamed into place, the second names gone;
// and removes the journal, so the folder's files are all of one version and
// no temporary copy is left. One journal a folder: whoever writes it or acts
// on it must be the only one doing so in the folder (the client files'
// folder lock, clientfiles/client_lock.h). Every name in a journal is a
// plain file name in its folder; a journal naming anything else is not
// acted on.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace qz {

inline constexpr char kIntentJournalName[] = ".qzwrite.intent";
inline constexpr char kCommitJournalName[] = ".qzwrite.commit";

// One file of a replacement, by its file names in the journal's folder.
struct JournalEntry {
  std::string target;
  std::string fresh;   // the new contents until renamed to target
  std::string backup;  // a second name of the old file while the new goes in
  bool hadOld = false;
};

// The journal's text, and the entries of a text ("" and false when it is
// not one whole journal: a journal cut while it was written, which no new
// file can have followed yet).
std::string journalText(const std::vector<JournalEntry>& entries);
bool parseJournal(const std::string& text, std::vector<JournalEntry>& entries);

// Puts the old version back from the entries: each old file under its name
// (from its second name), each target that had none removed, each new file
// removed. Errors are not returned: it is the best that can be done, and
// each step can be done again.
void undoEntries(const std::string& folder, const std::vector<JournalEntry>& entries);

// Whether the folder holds a journal (an intent or a commit).
bool cutWritePending(const std::string& folder);

// What finishCutWrite found and did.
enum class CutWrite { none, undone, finished };
struct CutWriteRecovery {
  CutWrite what = CutWrite::none;
  int errorNumber = 0;  // not 0 when the journal could not be acted on whole
  std::string detail;
};

// Finishes or undoes the replacement whose journal is in `folder` (see
// above); none when there is no journal. Requires that no one else writes
// the folder's journal meanwhile.
CutWriteRecovery finishCutWrite(const std::string& folder);

}  // namespace qz
