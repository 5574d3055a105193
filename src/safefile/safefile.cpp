// How a file is replaced. The path is first resolved into a descriptor of the
// folder that holds the file, refusing the links that another user may have
// planted in a shared folder; everything after works relative to that
// descriptor, so that a folder swapped meanwhile cannot move the write. The
// normal way is crash-safe: the bytes go to a temporary file in the same
// folder, created readable by its owner alone, which is then given the old
// file's owner, group, extended attributes (ACLs among them) and mode,
// flushed to disk, and renamed over the old one, so that a crash leaves
// either the old file or the new one. That is done only when the old file has
// a single name and every one of its attributes could be given to the new
// file. Otherwise the old file is rewritten in place, after its bytes are
// flushed to a backup.
//
// The units of the file layer: pathwalk (from a path to a folder's
// descriptor, for reads and writes), oldfile (the file to replace, opened
// once checked), tempfile (new files and renames, stale ones removed),
// attributes, backup, privatefolder (the user's own state folder, for
// backups and kept drawings), signalsheld, and leftovers (the backups that
// a save cut short left behind).

#include "safefile/safefile.h"

#include "safefile/attributes.h"
#include "safefile/backup.h"
#include "safefile/lastproblem.h"
#include "safefile/oldfile.h"
#include "safefile/pathwalk.h"
#include "safefile/signalsheld.h"
#include "safefile/tempfile.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile
{

using namespace detail;

namespace
{

// A save's outcome, with room for "this way cannot keep the file what it is".
struct Outcome
{
    Result problem = Problem::NoProblem;
    bool keepInPlace = false;
    bool appeared = false; // a file appeared at a name that was free
};

// Writes the bytes to a temporary file and renames it over the file. Without
// an original, the new file takes what a new file of the folder gets, and is
// put in place only where no file has appeared meanwhile.
Outcome ReplaceByRename(const Place& place, const std::string& bytes, const Original* original)
{
    TempFile temp(place.folder.Get(), 0600);
    if (!temp.IsOpen())
        return original ? Outcome{temp.GetProblem(), true} : Outcome{temp.GetProblem()};
    if (const Result written = WriteAll(temp.Fd(), bytes); !written)
        return {written};
    // In the user's private folder the file stays theirs alone, as made.
    if (original && !place.privateFiles && !GiveAttributes(original->fd.Get(), original->status, temp.Fd()))
        return {Problem::NoProblem, true};
    if (!original && !place.privateFiles)
    {
        if (const Result problem = GiveNewFileAttributes(place.folder.Get(), temp.Fd()); problem != Problem::NoProblem)
            return {problem};
    }
    if (::fsync(temp.Fd()) != 0 || !temp.Close())
        return {LastProblem(true)};
    if (original ? !temp.RenameTo(place.name) : !temp.RenameToNew(place.folder.Get(), place.name))
    {
        if (!original && errno == EEXIST)
            return {Problem::Changed, false, true};
        return {LastProblem(true)};
    }
    SyncFolder(place.folder.Get());
    return {};
}

// ------------------------------------------------------- rewriting in place
// The largest file whose bytes are kept in memory to rewrite it in place.
constexpr off_t kMaxKeptBytes = 64 << 20;

bool ReadAll(int fd, off_t size, std::string& bytes)
{
    if (size > kMaxKeptBytes)
    {
        errno = EFBIG;
        return false;
    }
    bytes.clear();
    std::vector<char> buffer(65536);
    for (;;)
    {
        const ssize_t length = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(bytes.size()));
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        bytes.append(buffer.data(), static_cast<std::size_t>(length));
        if (bytes.size() > static_cast<std::size_t>(kMaxKeptBytes))
        {
            errno = EFBIG; // the file grows while it is read
            return false;
        }
    }
}

// Replaces a file's whole contents with `bytes`, on disk.
Result Overwrite(int fd, const std::string& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return LastProblem(true);
    if (const Result written = WriteAll(fd, bytes); !written)
        return written;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return LastProblem(true);
    return Problem::NoProblem;
}

// Rewrites the old file itself, which keeps its inode and so everything about
// it. Nothing changes before its old bytes are on disk in a backup; on
// failure they are written back.
Result RewriteInPlace(const Place& place, const std::string& bytes, Original& original)
{
    // With no copy to keep, nothing is risked.
    if (!original.readable)
        return Problem::NoRightToRead;
    std::string old;
    if (!ReadAll(original.fd.Get(), original.status.st_size, old))
        return {Problem::NoBackup, errno};
    Backup backup(place, old, original);
    if (backup.GetProblem() != Problem::NoProblem)
        return backup.GetProblem();
    if (const Result problem = Overwrite(original.fd.Get(), bytes); problem != Problem::NoProblem)
    {
        if (Overwrite(original.fd.Get(), old) == Problem::NoProblem)
            backup.Discard();
        return problem;
    }
    if (!original.fd.Close())
    {
        const Result problem = LastProblem(true);
        // The descriptor is gone even when close() fails; the file is opened
        // again through the one that opens nothing.
        const UniqueFd again = Reopen(place, original.probe, O_WRONLY);
        struct stat status{};
        if (again.IsOpen() && ::fstat(again.Get(), &status) == 0 &&
            FileId::Of(status) == FileId::Of(original.status) && Overwrite(again.Get(), old) == Problem::NoProblem)
            backup.Discard();
        return problem;
    }
    backup.Discard();
    return Problem::NoProblem;
}

// One attempt at the whole replace; `appeared` when a file took a free name
// meanwhile, and the attempt is to be made again with it as the old file.
Outcome ReplaceOnce(const Place& place, const std::string& bytes, const FileId* notThis)
{
    Original original;
    const Result opened = OpenOriginal(place, notThis, original);
    if (opened == Problem::Missing)
        return ReplaceByRename(place, bytes, nullptr);
    if (!opened)
        return {opened};
    if (original.status.st_nlink == 1)
    {
        const Outcome outcome = ReplaceByRename(place, bytes, &original);
        if (!outcome.keepInPlace)
            return outcome;
    }
    return {RewriteInPlace(place, bytes, original)};
}


} // namespace

Result ResultOf(int error, bool writing)
{
    return {ProblemOf(error, writing), error};
}

Problem ProblemOf(int error, bool writing)
{
    switch (error)
    {
    case 0:
        return Problem::NoProblem;
    case ENOENT:
        return writing ? Problem::FolderMissing : Problem::Missing;
    case ENOTDIR:
        return writing ? Problem::NotAFolder : Problem::Missing;
    case EACCES:
    case EPERM:
        return writing ? Problem::NoRightToWrite : Problem::NoRightToRead;
    case EISDIR:
        return Problem::IsFolder;
    case ELOOP:
        return Problem::TooManyLinks;
    case ENAMETOOLONG:
        return Problem::NameTooLong;
    case ENOSPC:
        return Problem::DiskFull;
    case EDQUOT:
        return Problem::QuotaExceeded;
    case EROFS:
        return Problem::ReadOnlyFileSystem;
    case EFBIG:
        return Problem::FileTooLarge;
    case EIO:
        return writing ? Problem::WriteError : Problem::ReadError;
    case ENXIO:
    case ENODEV:
        return Problem::SpecialFile;
    default:
        return Problem::Other;
    }
}

Result WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // A non-blocking pipe or terminal that is full for now.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                return LastProblem(true);
            continue;
        }
        if (written < 0)
            return LastProblem(true);
        if (written == 0)
            return Problem::Other;
        done += static_cast<std::size_t>(written);
    }
    return Problem::NoProblem;
}

namespace
{

// Replaces the file of a place already reached.
Result ReplaceAt(const Place& place, const std::string& bytes, const FileId* notThis)
{
    const SignalsHeld held;
    RemoveStaleTemporaries(place.folder.Get());
    // A file that appears at a free name between the look and the rename is
    // taken for the old file, once or twice; past that, the save gives up.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const Outcome outcome = ReplaceOnce(place, bytes, notThis);
        if (!outcome.appeared)
            return outcome.problem;
    }
    return Problem::Changed;
}

// Opens the regular file of a place already reached, once looked at.
Result OpenAt(const Place& place, UniqueFd& file, struct stat& status)
{
    UniqueFd probe;
    struct stat looked{};
    if (const Result problem = LookAtFile(place, probe, looked, false); !problem)
        return problem;
    UniqueFd fd = Reopen(place, probe, O_RDONLY);
    struct stat opened{};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0)
        return errno == ENOENT ? Result(Problem::Changed) : LastProblem(false);
    if (!(FileId::Of(opened) == FileId::Of(looked)))
        return Problem::Changed;
    file = std::move(fd);
    status = opened;
    return Problem::NoProblem;
}

} // namespace

Result Replace(const std::string& path, const std::string& bytes, const FileId* notThis)
{
    Place place;
    // The walk fails only on a folder of the path, which the user may not
    // search: no right in that folder, and the system's own errno kept.
    if (const Result problem = Resolve(path, place); problem != Problem::NoProblem)
        return problem == Problem::NoRightToWrite ? Result(Problem::NoRightInFolder, problem.GetError()) : problem;
    return ReplaceAt(place, bytes, notThis);
}

Result ReplaceInPrivateFolder(int folder, const std::string& name, const std::string& bytes)
{
    Place place;
    if (const Result problem = PlaceIn(folder, name, place); !problem)
        return problem;
    place.privateFiles = true;
    return ReplaceAt(place, bytes, nullptr);
}

Result OpenForReading(const std::string& path, UniqueFd& file, struct stat& status)
{
    Place place;
    if (const Result problem = ResolveForReading(path, place); !problem)
        return problem;
    return OpenAt(place, file, status);
}

Result OpenForReadingIn(int folder, const std::string& name, UniqueFd& file, struct stat& status)
{
    Place place;
    if (const Result problem = PlaceIn(folder, name, place); !problem)
        return problem;
    return OpenAt(place, file, status);
}

} // namespace safefile
