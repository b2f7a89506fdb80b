/*
 * Turns a list of file replacements into text and back, and uses that text to bring a folder to
 * one version after an interrupted write. Names travel as hex, and the reader accepts only text
 * that is whole to its last line, so recovery acts on a complete list or on none. Recovery looks
 * for the commit journal before the intent: the first moves new files forward, the second restores
 * old ones. Both paths sync the folder before they remove the journal, so a recovery that is
 * itself cut short can be run again.
 */
#include "platform/write_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/error_numbers.h"

namespace qz {
namespace {

constexpr char kHeader[] = "qzwrite 1";
constexpr char kEnd[] = "end";
// A journal names a handful of files; anything larger is no journal of ours.
constexpr std::size_t kMaxJournalBytes = 64 * 1024;

// Two lowercase digits a byte, so a blank or line break in a name cannot split a field: "a b"
// becomes 612062.
std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Takes lowercase digits only, as hexOf writes them: "6a" gives 6 * 16 + 10 = 106. On false, bytes
// may hold the part already decoded.
bool bytesOfHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

// A name the journal may act on: one entry of its folder, not the folder.
bool plainName(const std::string& name) {
  // A NUL is refused because c_str() would end the path there, naming another file than the one
  // checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string in(const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool exists(const std::string& path) {
  // lstat looks at the entry itself, so a link whose target is missing still counts as there.
  struct stat found;
  return ::lstat(path.c_str(), &found) == 0;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The journal's text; false when it cannot be read or is too large.
bool readJournal(const std::string& path, std::string& text) {
  // O_NONBLOCK keeps the open from waiting on a FIFO under this name; the S_ISREG test then turns
  // it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat found;
  bool ok = ::fstat(fd, &found) == 0 && S_ISREG(found.st_mode);
  char buffer[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxJournalBytes) ok = false;
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string journalText(const std::vector<JournalEntry>& entries) {
  std::string text = std::string(kHeader) + "\n";
  for (const JournalEntry& entry : entries)
    text += std::string(entry.hadOld ? "1" : "0") + " " + hexOf(entry.target) + " " + hexOf(entry.fresh) +
            " " + hexOf(entry.backup) + "\n";
  return text + kEnd + "\n";
}

bool parseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  entries.clear();
  // The leading line break makes "end" a line of its own, and the last one must be there too,
  // which getline alone would not notice.
  if (!text.ends_with(std::string("\n") + kEnd + "\n")) return false;  // cut before its end
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  while (std::getline(lines, line)) {
    if (line == kEnd) return lines.peek() == std::char_traits<char>::eof();
    std::istringstream fields(line);
    std::string had, target, fresh, backup, more;
    JournalEntry entry;
    // Exactly four fields: a fifth is refused, and so is an empty name, which leaves one too few.
    // Entries read before a bad line stay in the vector, so it counts only on true.
    if (!(fields >> had >> target >> fresh >> backup) || (fields >> more) || (had != "0" && had != "1") ||
        !bytesOfHex(target, entry.target) || !bytesOfHex(fresh, entry.fresh) ||
        !bytesOfHex(backup, entry.backup) || !plainName(entry.target) || !plainName(entry.fresh) ||
        !plainName(entry.backup))
      return false;
    entry.hadOld = had == "1";
    entries.push_back(std::move(entry));
  }
  return false;  // cut before its end
}

void undoEntries(const std::string& folder, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    const std::string target = in(folder, entry.target), backup = in(folder, entry.backup);
    // Without a second name the target is left alone, which also makes a repeated undo harmless.
    if (entry.hadOld) {
      // The old file back under its name (a rename between two names of
      // one file does nothing, so the second name is removed after).
      if (exists(backup)) ::rename(backup.c_str(), target.c_str());
    } else {
      ::unlink(target.c_str());  // there was none: what is there is new
    }
    ::unlink(backup.c_str());
    ::unlink(in(folder, entry.fresh).c_str());
  }
}

bool cutWritePending(const std::string& folder) {
  return exists(in(folder, kIntentJournalName)) || exists(in(folder, kCommitJournalName));
}

CutWriteRecovery finishCutWrite(const std::string& folder) {
  const std::string intent = in(folder, kIntentJournalName), commit = in(folder, kCommitJournalName);
  CutWriteRecovery recovery;
  std::vector<JournalEntry> entries;
  // readJournal appends, so this must be empty; the commit branch always returns, so only one read
  // fills it.
  std::string text;
  if (exists(commit)) {
    if (!readJournal(commit, text) || !parseJournal(text, entries))
      return {CutWrite::finished, err::kPathFileAccess, commit + " is no journal of a write; left as it is"};
    recovery.what = CutWrite::finished;
    for (const JournalEntry& entry : entries) {
      const std::string fresh = in(folder, entry.fresh);
      // A missing new file was already renamed by an earlier pass. A failure here returns with the
      // commit journal and every second name still present.
      if (exists(fresh) && ::rename(fresh.c_str(), in(folder, entry.target).c_str()) != 0) {
        const int error = errno;
        return {CutWrite::finished, err::fromErrno(error),
                "cannot put " + in(folder, entry.target) + " in place: " + std::strerror(error)};
      }
    }
    for (const JournalEntry& entry : entries) ::unlink(in(folder, entry.backup).c_str());
    // The renames must reach the disk before the journal's removal does, or a crash could leave
    // them half done with nothing to finish them by.
    syncFolder(folder);
    if (::unlink(commit.c_str()) != 0) {
      const int error = errno;
      return {CutWrite::finished, err::fromErrno(error), "cannot remove " + commit + ": " + std::strerror(error)};
    }
    syncFolder(folder);
    return recovery;
  }
  if (!exists(intent)) return recovery;
  recovery.what = CutWrite::undone;
  // A journal cut while it was written: no new file was made after it.
  if (readJournal(intent, text) && parseJournal(text, entries)) undoEntries(folder, entries);
  syncFolder(folder);
  if (::unlink(intent.c_str()) != 0 && errno != ENOENT) {
    const int error = errno;
    return {CutWrite::undone, err::fromErrno(error), "cannot remove " + intent + ": " + std::strerror(error)};
  }
  syncFolder(folder);
  return recovery;
}

}  // namespace qz
