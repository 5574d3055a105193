#pragma once

// The copy of a file's old bytes that is on disk while the file itself is
// rewritten in place.

#include "safefile/lastproblem.h"
#include "safefile/oldfile.h"
#include "safefile/pathwalk.h"
#include "safefile/safefile.h"

#include <string>

namespace safefile::detail
{

// The extended attribute that marks a backup made by Kavoru, and its value
// for the file whose bytes it holds.
constexpr char kBackupMark[] = "user.kavoru.sauvegarde";
std::string BackupMarkOf(const FileId& file);

// The old bytes of a file rewritten in place, on disk for as long as the file
// may be half written, so that a crash in the middle of the rewrite loses
// nothing. An existing backup, perhaps left by an earlier crash and still to
// be recovered, is never replaced. It is made beside the file; where that
// folder takes no new file, in the user's own state folder. It is marked as
// Kavoru's, for the file it keeps, so that one left by a rewrite cut short
// can be named to the user (see LeftBackups), and locked while it is there.
class Backup
{
public:
    Backup(const Place& place, const std::string& old, const Original& original);
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // NoProblem once the old bytes are on disk; otherwise NoBackup, with the
    // errno of what stopped it, or BackupFolderNotPrivate.
    Result GetProblem() const
    {
        if (problem_ == Problem::NoProblem || problem_ == Problem::BackupFolderNotPrivate)
            return problem_;
        return {Problem::NoBackup, problem_.GetError()};
    }

    // The file holds whole bytes again, old or new: the backup goes, and its
    // removal is flushed, so that a power cut cannot bring back a stale
    // backup that would pass for a newer one.
    void Discard();

private:
    Result MakeIn(int folder, const std::string& name, const std::string& old, const Original* original);

    FileId of_;     // the file whose old bytes the backup holds
    UniqueFd lock_; // held while the backup is there, so that it is not taken for one left behind
    UniqueFd ownFolder_;
    int folder_ = -1;
    std::string name_;
    Result problem_ = Problem::Other;
};

} // namespace safefile::detail
