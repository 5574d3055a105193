#include "safefile/pathwalk.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>

namespace safefile::detail
{

std::deque<std::string> Components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

bool EndsAtFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

UniqueFd OpenFolder(int at, const char* name)
{
    return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace
{

bool ReadLinkAt(int folder, const std::string& name, std::string& contents)
{
    for (std::size_t size = 256; size <= 65536; size *= 2)
    {
        std::vector<char> buffer(size);
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size())
        {
            contents.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

// Follows the symbolic link `name` in `folder`, if it is one and the folder's
// rules allow: its components take the place of the name. False with nothing
// to follow; Problem on a link that must not be followed.
Result FollowLink(Place& place, const std::string& name, const struct stat& status,
                   std::deque<std::string>& remaining, int& links)
{
    constexpr int kMaxLinks = 40; // the kernel's own limit, against loops
    if (++links > kMaxLinks)
        return Problem::TooManyLinks;
    if (!place.rules.MayFollow(status))
        return Problem::PlantedLink;
    std::string target;
    // EINVAL: what was a link when looked at is no longer one, another
    // program having replaced it meanwhile.
    if (!ReadLinkAt(place.folder.Get(), name, target))
        return errno == EINVAL ? Result(Problem::Changed) : LastProblem(true);
    if (target.empty())
        return Problem::FolderMissing;
    // The link is the file's own name, and leads to a folder by its very
    // words ("d/.", "d/"), whether or not that folder exists.
    if (remaining.empty() && EndsAtFolder(target))
        return Problem::IsFolder;
    std::deque<std::string> parts = Components(target);
    remaining.insert(remaining.begin(), parts.begin(), parts.end());
    if (target.front() == '/')
    {
        place.folder = OpenFolder(AT_FDCWD, "/");
        if (!place.folder.IsOpen() || ::fstat(place.folder.Get(), &place.rules.status) != 0)
            return LastProblem(true);
    }
    // A link to "/" or to "." leaves a folder as the last component.
    if (remaining.empty())
        return Problem::IsFolder;
    return Problem::NoProblem;
}

} // namespace

Result Resolve(const std::string& path, Place& place)
{
    if (path.empty())
        return Problem::Missing;
    if (EndsAtFolder(path))
        return Problem::FolderName;
    std::deque<std::string> remaining = Components(path);
    place.folder = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".");
    if (!place.folder.IsOpen() || ::fstat(place.folder.Get(), &place.rules.status) != 0)
        return LastProblem(true);
    int links = 0;
    while (!remaining.empty())
    {
        const std::string name = remaining.front();
        remaining.pop_front();
        struct stat status{};
        const bool exists = ::fstatat(place.folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && (errno != ENOENT || !remaining.empty()))
            return errno == ENOENT ? Problem::FolderMissing : LastProblem(true);
        if (exists && S_ISLNK(status.st_mode))
        {
            const Result problem = FollowLink(place, name, status, remaining, links);
            if (problem != Problem::NoProblem)
                return problem;
            continue;
        }
        if (remaining.empty())
        {
            if (name == "..")
                return Problem::IsFolder;
            place.name = name;
            return Problem::NoProblem;
        }
        if (!S_ISDIR(status.st_mode))
            return Problem::NotAFolder;
        UniqueFd next = OpenFolder(place.folder.Get(), name.c_str());
        if (!next.IsOpen() || ::fstat(next.Get(), &place.rules.status) != 0)
            return errno == ENOTDIR || errno == ELOOP ? Problem::Changed : LastProblem(true);
        place.folder = std::move(next);
    }
    return Problem::IsFolder;
}

Result PlaceIn(int folder, const std::string& name, Place& place)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Problem::FolderName;
    place.folder = UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!place.folder.IsOpen() || ::fstat(place.folder.Get(), &place.rules.status) != 0)
        return LastProblem(true);
    place.name = name;
    return Problem::NoProblem;
}

Result ResolveForReading(const std::string& path, Place& place)
{
    const Result problem = Resolve(path, place);
    switch (problem.GetProblem())
    {
    case Problem::FolderMissing:
    case Problem::NotAFolder:
        return Problem::Missing;
    case Problem::NoRightToWrite:
        return {Problem::NoRightToRead, problem.GetError()};
    default:
        return problem;
    }
}

Result LookAtFile(const Place& place, UniqueFd& probe, struct stat& status, bool writing)
{
    probe = UniqueFd(::openat(place.folder.Get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!probe.IsOpen() && errno == ENOENT)
        return Problem::Missing;
    if (!probe.IsOpen() || ::fstat(probe.Get(), &status) != 0)
        return LastProblem(writing);
    if (S_ISLNK(status.st_mode))
        return Problem::Changed;
    if (S_ISDIR(status.st_mode))
        return Problem::IsFolder;
    if (!S_ISREG(status.st_mode))
        return Problem::SpecialFile;
    return Problem::NoProblem;
}

UniqueFd Reopen(const Place& place, const UniqueFd& probe, int flags)
{
    // O_NONBLOCK: should a FIFO take the name after all, opening it by name
    // must not wait; it changes nothing for a regular file.
    flags |= O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const std::string self = "/proc/self/fd/" + std::to_string(probe.Get());
    UniqueFd fd(::open(self.c_str(), flags));
    if (!fd.IsOpen() && errno == ENOENT)
        fd = UniqueFd(::openat(place.folder.Get(), place.name.c_str(), flags | O_NOFOLLOW));
    return fd;
}

} // namespace safefile::detail
