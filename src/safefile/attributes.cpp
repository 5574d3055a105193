#include "safefile/attributes.h"

#include "safefile/lastproblem.h"
#include "safefile/tempfile.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace safefile::detail
{
namespace
{

// The names of a file's extended attributes; none where the file system has
// no such thing.
bool ListAttributes(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::vector<char> buffer;
    for (;;)
    {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.resize(static_cast<std::size_t>(size));
        const ssize_t length = ::flistxattr(fd, buffer.data(), buffer.size());
        if (length < 0 && errno == ERANGE)
            continue; // the list grew in between
        if (length < 0)
            return false;
        for (auto name = buffer.begin(); name < buffer.begin() + length;)
        {
            const auto end = std::find(name, buffer.begin() + length, '\0');
            names.emplace_back(name, end);
            name = end + 1;
        }
        return true;
    }
}

bool GetAttribute(int fd, const std::string& name, std::vector<char>& value)
{
    for (;;)
    {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (length >= 0)
        {
            value.resize(static_cast<std::size_t>(length));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Gives a file exactly another's extended attributes, ACLs included: a
// folder's default ACL may have given it some of its own, which go. Only the
// attributes that this user can see are copied, as any program that copies a
// file can.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!ListAttributes(from, wanted) || !ListAttributes(to, present))
        return false;
    for (const std::string& name : present)
    {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& name : wanted)
    {
        if (!GetAttribute(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

} // namespace

bool GiveAttributes(int from, const struct stat& old, int to)
{
    struct stat result{};
    return ::fchown(to, old.st_uid, old.st_gid) == 0 && CopyAttributes(from, to) &&
           ::fchmod(to, old.st_mode & 07777) == 0 && ::fstat(to, &result) == 0 && result.st_uid == old.st_uid &&
           result.st_gid == old.st_gid && (result.st_mode & 07777) == (old.st_mode & 07777);
}

bool MakePrivate(int fd)
{
    return ::fchmod(fd, 0600) == 0 &&
           (::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP);
}

Result GiveNewFileAttributes(int folder, int to)
{
    const TempFile model(folder, 0666);
    if (!model.IsOpen())
        return model.GetProblem();
    struct stat status{};
    if (::fstat(model.Fd(), &status) != 0 || !GiveAttributes(model.Fd(), status, to))
        return LastProblem(true);
    return Problem::NoProblem;
}

} // namespace safefile::detail
