#include "safefile/backup.h"

#include "safefile/attributes.h"
#include "safefile/privatefolder.h"
#include "safefile/tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile::detail
{
namespace
{

// The user's own folder for backups that the file's folder does not take
// (see OpenPrivateFolder): made where it is missing, and refused, in a
// backup's terms, when it is not the user's alone.
Result PrivateBackupFolder(UniqueFd& folder)
{
    const Result opened = OpenPrivateFolder(StateFolderPath(), true, folder);
    return opened == Problem::StateFolderNotPrivate ? Problem::BackupFolderNotPrivate : opened;
}

// The names that a backup may take, in order: the desktop's own "NAME~",
// then numbered ones as GNU's tools make them, then, for a name too long to
// take a suffix, a short one of Kavoru's own.
std::vector<std::string> BackupNames(const std::string& name)
{
    std::vector<std::string> names = {name + '~'};
    for (int number = 1; number <= 9; ++number)
        names.push_back(name + ".~" + std::to_string(number) + '~');
    names.push_back("kavoru-sauvegarde" + UniqueName().substr(7) + '~');
    return names;
}

// The folder beside the file takes no new file: the user may not write it,
// or its disk is read-only or full. The user's own folder may be on another
// disk.
bool TakesNoNewFile(const Result& problem)
{
    return problem == Problem::NoRightInFolder || problem == Problem::NoRightToWrite ||
           problem == Problem::ReadOnlyFileSystem || problem == Problem::DiskFull ||
           problem == Problem::QuotaExceeded;
}

} // namespace

std::string BackupMarkOf(const FileId& file)
{
    return std::to_string(file.device) + ':' + std::to_string(file.inode);
}

Backup::Backup(const Place& place, const std::string& old, const Original& original)
    : of_(FileId::Of(original.status))
{
    problem_ = MakeIn(place.folder.Get(), place.name, old, &original);
    if (problem_ == Problem::NoProblem || !TakesNoNewFile(problem_))
        return;
    UniqueFd own;
    if (const Result refused = PrivateBackupFolder(own); refused == Problem::BackupFolderNotPrivate)
        problem_ = refused;
    else if (refused && MakeIn(own.Get(), place.name, old, nullptr) == Problem::NoProblem)
    {
        ownFolder_ = std::move(own);
        folder_ = ownFolder_.Get();
        problem_ = Problem::NoProblem;
    }
}

void Backup::Discard()
{
    if (name_.empty())
        return;
    if (::unlinkat(folder_, name_.c_str(), 0) == 0)
        SyncFolder(folder_);
    name_.clear();
}

// Writes the backup in `folder`: a temporary file flushed, then renamed to
// the first free backup name, then the folder flushed. `original` is given
// where the backup sits beside the file and may take its attributes;
// elsewhere, and where they cannot all be given, it stays readable by its
// owner alone.
Result Backup::MakeIn(int folder, const std::string& name, const std::string& old, const Original* original)
{
    TempFile temp(folder, 0600);
    if (!temp.IsOpen())
        return temp.GetProblem();
    if (const Result written = WriteAll(temp.Fd(), old); !written)
        return written;
    if (original != nullptr && !GiveAttributes(original->fd.Get(), original->status, temp.Fd()) &&
        !MakePrivate(temp.Fd()))
        return LastProblem(true);
    // Best effort: a file system without user attributes keeps no mark.
    const std::string mark = BackupMarkOf(of_);
    ::fsetxattr(temp.Fd(), kBackupMark, mark.data(), mark.size(), 0);
    lock_ = UniqueFd(::fcntl(temp.Fd(), F_DUPFD_CLOEXEC, 0));
    if (::fsync(temp.Fd()) != 0 || !temp.Close())
        return LastProblem(true);
    Result problem = Problem::Other;
    for (const std::string& candidate : BackupNames(name))
    {
        if (temp.RenameToNew(folder, candidate))
        {
            SyncFolder(folder);
            folder_ = folder;
            name_ = candidate;
            return Problem::NoProblem;
        }
        if (errno != EEXIST && errno != ENAMETOOLONG)
            return LastProblem(true);
        problem = LastProblem(true);
    }
    return problem;
}

} // namespace safefile::detail
