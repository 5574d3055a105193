#pragma once

#include <string>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Replacing a file's contents so that no failure and no crash loses it, and
// so that the file stays what it was; opening a file to read it without
// opening anything else. Used for drawings and for pictures; no toolkit
// involved.
namespace safefile
{

// Why a file could not be read or written. The words shown to the user for
// each live in src/filemessages.
enum class Problem
{
    NoProblem,
    Missing,           // no such file (reading)
    FolderMissing,     // a folder of the path does not exist
    NotAFolder,        // a part of the path that should be a folder is not
    NoRightToRead,     // the file may not be read
    NoRightToWrite,    // the file may not be written
    NoRightInFolder,   // the folder may not be written or searched
    IsFolder,          // the path leads to a folder
    FolderName,        // the path ends with "/", "." or "..": a folder's name, never a file's
    SpecialFile,       // a device, a FIFO, a socket: never opened
    SameAsSource,      // the picture would be the very drawing it shows
    PlantedLink,       // a link another user planted in a shared folder
    OtherUsersFile,    // another user's file in a shared folder
    SharedHardLink,    // a file with other names, in a shared folder
    TooManyLinks,      // a loop of symbolic links, or too long a chain
    NameTooLong,       // a name longer than the file system takes
    DiskFull,          // no space left
    QuotaExceeded,     // the user's disk quota is reached
    ReadOnlyFileSystem,
    FileTooLarge,      // past a file-size limit
    NoBackup,          // a file to rewrite in place whose old bytes could be kept nowhere
    BackupFolderNotPrivate, // the user's folder for backups is another's, or others may read it
    StateFolderNotPrivate,  // the user's own folder (kept drawings) is another's, or others may read it
    ReadError,         // the disk failed while reading
    WriteError,        // the disk failed while writing
    Changed,           // the file was swapped for another while it was worked on
    Malformed,         // read whole, but not what its reader takes (a drawing that is not one)
    Other,             // anything else: the Result's errno tells what
};

// What a failed call's errno says, in those terms. `writing` tells a failure
// to write from one to read.
Problem ProblemOf(int error, bool writing);

// The outcome of every call of the file layer: true when it is done;
// otherwise why not, and the errno that the system gave, where it gave one
// (the only account of a Problem::Other).
class [[nodiscard]] Result
{
public:
    Result(Problem problem = Problem::NoProblem, int error = 0) // NOLINT: a Problem is a Result
        : problem_(problem), error_(error)
    {
    }
    explicit operator bool() const { return problem_ == Problem::NoProblem; }
    Problem GetProblem() const { return problem_; }
    int GetError() const { return error_; }
    bool operator==(Problem problem) const { return problem_ == problem; }
    bool operator!=(Problem problem) const { return problem_ != problem; }

private:
    Problem problem_;
    int error_;
};

// A failed call's errno as a Result.
Result ResultOf(int error, bool writing);

// An open file descriptor, closed when it goes out of scope.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

    // close() can report a deferred write error, so its result counts where
    // something was written.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// Which file a descriptor or a name leads to.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    static FileId Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

// Writes `bytes` to the file at `path`, or, through symbolic links, to the
// file that they lead to, the links staying links.
//
// Shared folders. The path is resolved once, component by component, into a
// descriptor of the folder that holds the file, and every later step works
// relative to that descriptor. In a sticky folder that others may write,
// world or group (/tmp, a team's shared folder), a link owned by neither the
// user nor the folder's owner is refused at every component, whatever the
// machine's setting (the kernel's own rule covers only world-writable
// folders), and so is a file owned by neither of them, or one with other
// names.
//
// A missing file is created with the mode that the umask (or the folder's
// default ACL) gives to 0666, and put in place only if no file has appeared
// there meanwhile (one that has is treated as an existing file). Replacing a
// file keeps what the file is: owner, group, mode (setuid and setgid bits
// too), extended attributes and ACLs, and its other hard-linked names. One
// exception, the kernel's: a user outside the file's group who rewrites it
// clears its setgid bit, which only the owner may set again, and not when
// outside that group either. The new
// bytes are first written to a temporary file of the same folder, which only
// its owner may read until it is complete and given the old file's
// attributes; it is flushed to disk and renamed over the old file, and the
// folder flushed in turn. When that cannot keep everything (other hard links,
// an owner or group that only root could give, a folder the user may not
// write, an attribute that cannot be copied), the file is rewritten in place
// instead, and no byte of it changes before its old bytes are on disk in a
// backup: "NAME~" beside it where that name is free, otherwise "NAME.~1~" to
// "NAME.~9~", otherwise (a name too long for those) "kavoru-sauvegarde-
// XXXXXXXXXX~"; where the folder takes no new file (no right to write it, a
// read-only or full disk), the same names in the user's own folder
// $XDG_STATE_HOME/kavoru (~/.local/state/kavoru), which is walked as any path
// is, made readable by the user alone where it is missing, and refused when it
// is not the user's alone.
// An existing backup is never overwritten; a new one is readable by no one
// whom the file shuts out, and removed, the removal flushed, once the new
// bytes are on disk. Where no backup can be made, nothing is changed.
//
// A path that ends with "/", "." or "..", which names a folder, is refused
// before anything is looked at, as is a link at its end whose words name one.
// A file that the user may not write, or that is not a regular file (checked
// without opening it), or that is `notThis` (when given), is refused before
// anything changes. While the file is replaced, the signals that would end
// the program are held, and delivered once it is over; a file-size limit is
// an ordinary failure. On failure the old file is as it was and no temporary
// file is left. The umask is never read or changed.
Result Replace(const std::string& path, const std::string& bytes, const FileId* notThis = nullptr);

// Replace, for the file `name` of the user's private folder, held open
// (safefile::OpenPrivateFolder): the folder is not walked again, so that the
// file is written where the folder checked is, whatever its path leads to
// meanwhile. The file is made, and kept, readable by the user alone.
Result ReplaceInPrivateFolder(int folder, const std::string& name, const std::string& bytes);

// Writes all of `bytes` to an open file (a pipe or a terminal too), going on
// after partial writes and interruptions, and waiting on a descriptor that
// would block.
Result WriteAll(int fd, const std::string& bytes);

// Opens the regular file at `path` for reading, through the same walk as
// Replace: links are followed, but not one that another user planted in a
// shared folder. Its type is checked first on a descriptor that opens
// nothing, so that a device or a FIFO is never opened, and that very file is
// then opened, into `file`; `status` describes it. Neither changes on failure.
Result OpenForReading(const std::string& path, UniqueFd& file, struct stat& status);

// The same for the file `name` of a folder held open, with no walk.
Result OpenForReadingIn(int folder, const std::string& name, UniqueFd& file, struct stat& status);

} // namespace safefile
