#include "drafts/drafts.h"

#include "filemessages/filemessages.h"
#include "safefile/privatefolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drafts
{
namespace
{
constexpr char kPrefix[] = "garde-v";
constexpr int kVersion = 1;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The scheme's version in a kept copy's name, or 0 for a name that is not one.
int VersionOf(const std::string& name)
{
    const std::string prefix = kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0 || !EndsWith(name, ".tri"))
        return 0;
    int version = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && version < 100000; ++i)
        version = version * 10 + (name[i] - '0');
    return i < name.size() && name[i] == '-' ? version : 0;
}

struct Copy
{
    std::string stem; // the name without ".tri"
    int version = 0;
    timespec changed{};
};

// The kept copies in the folder, the most recently written first.
std::vector<Copy> ListCopies(int folder)
{
    std::vector<Copy> copies;
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return copies;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
    if (!dir)
    {
        close(fd);
        return copies;
    }
    while (const dirent* entry = readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        const int version = VersionOf(name);
        struct stat status;
        if (version == 0 || fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        copies.push_back({name.substr(0, name.size() - 4), version, status.st_mtim});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::make_pair(a.changed.tv_sec, a.changed.tv_nsec) > std::make_pair(b.changed.tv_sec, b.changed.tv_nsec);
    });
    return copies;
}

// Opens the lock of the copy `stem` without waiting: a FIFO or a device in
// its place is never opened for real (O_NONBLOCK), and is no lock. -1 when
// there is no lock to hold, with errno telling why.
int OpenLock(int folder, const std::string& stem, int flags)
{
    const std::string name = stem + ".lock";
    const int fd = openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat status;
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)))
    {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string NewStem(int attempt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    std::string stem = std::string(kPrefix) + std::to_string(kVersion) + "-" + when + "-" + std::to_string(getpid());
    return attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
}
} // namespace

std::string StateFolder()
{
    return safefile::StateFolderPath();
}

Keeper::Keeper(std::string folder) : folder_(std::move(folder)) {}

Keeper::~Keeper()
{
    // The copy stays, unlocked, for the next start to take.
    Release();
}

std::string Keeper::Path() const
{
    return stem_.empty() ? std::string() : folder_ + "/" + stem_ + ".tri";
}

bool Keeper::Claim(const std::string& stem, bool create)
{
    const int fd = OpenLock(folderFd_.Get(), stem, O_RDWR | O_CREAT | (create ? O_EXCL : 0));
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return false;
    }
    Release();
    lock_ = fd;
    stem_ = stem;
    return true;
}

void Keeper::UseFolder(safefile::UniqueFd folder)
{
    struct stat now, before;
    if (folderFd_.IsOpen() && fstat(folder.Get(), &now) == 0 && fstat(folderFd_.Get(), &before) == 0 &&
        safefile::FileId::Of(now) == safefile::FileId::Of(before))
        return;
    // Another folder than the one that holds this keeper's copy and lock:
    // they stay there, and a copy of its own is made in the new one.
    Release();
    folderFd_ = std::move(folder);
}

void Keeper::Release()
{
    if (lock_ >= 0)
        close(lock_);
    lock_ = -1;
    stem_.clear();
}

std::optional<Taken> Keeper::TakeLatest(std::string& errors)
{
    // Looked into, never made; and only where it is the user's alone, or
    // another user could hand over a drawing of theirs as the user's own.
    safefile::UniqueFd folder;
    if (const safefile::Result opened = safefile::OpenPrivateFolder(folder_, false, folder); !opened)
    {
        if (opened != safefile::Problem::FolderMissing)
            errors += "kavoru\u00a0: les dessins gardés dans " + filemessages::ShownName(folder_) +
                      " ne sont pas repris. " + filemessages::Reason(opened) + "\n";
        return std::nullopt;
    }
    UseFolder(std::move(folder));
    for (const Copy& copy : ListCopies(folderFd_.Get()))
    {
        const std::string path = folder_ + "/" + copy.stem + ".tri";
        if (copy.version > kVersion)
        {
            errors += "kavoru : " + path + " vient d'une version plus récente de Kavoru ; il est laissé tel quel.\n";
            continue;
        }
        if (copy.stem == stem_ || !Claim(copy.stem, false))
            continue;
        Taken taken{{}, path};
        const safefile::Result loaded = drawingfile::LoadIn(folderFd_.Get(), copy.stem + ".tri", taken.drawing);
        if (loaded)
            return taken;
        // Gone meanwhile (its Kavoru saved it) is no news; anything else is.
        if (loaded == safefile::Problem::Malformed)
            errors += "kavoru : " + path + " n'est pas un dessin lisible ; il est laissé tel quel.\n";
        else if (loaded != safefile::Problem::Missing)
            errors += "kavoru\u00a0: " + filemessages::OpenRefusal(path, loaded) + " Il est laissé tel quel.\n";
        Release();
    }
    return std::nullopt;
}

int Keeper::CountWaiting() const
{
    safefile::UniqueFd folder;
    if (!safefile::OpenPrivateFolder(folder_, false, folder))
        return 0;
    int waiting = 0;
    for (const Copy& copy : ListCopies(folder.Get()))
    {
        if (copy.version != kVersion || copy.stem == stem_)
            continue;
        const int fd = OpenLock(folder.Get(), copy.stem, O_RDONLY);
        if (fd < 0)
        {
            waiting += errno == ENOENT ? 1 : 0;
            continue;
        }
        // A lock of our own, on a description of our own, is released with it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            ++waiting;
        close(fd);
    }
    return waiting;
}

safefile::Result Keeper::Keep(const drawing::Drawing& drawing)
{
    // Each time: the folder may have been changed since the last copy. It is
    // then written where it was checked, through the descriptor.
    safefile::UniqueFd folder;
    if (const safefile::Result opened = safefile::OpenPrivateFolder(folder_, true, folder); !opened)
        return opened;
    UseFolder(std::move(folder));
    if (stem_.empty())
    {
        for (int attempt = 0; stem_.empty(); ++attempt)
        {
            if (Claim(NewStem(attempt), true))
                break;
            if (errno != EEXIST || attempt == 9)
                return safefile::ProblemOf(errno, true);
        }
    }
    std::ostringstream text;
    if (!drawingfile::Write(text, drawing))
        return safefile::Problem::Other;
    return safefile::ReplaceInPrivateFolder(folderFd_.Get(), stem_ + ".tri", text.str());
}

void Keeper::Forget()
{
    if (stem_.empty())
        return;
    unlinkat(folderFd_.Get(), (stem_ + ".tri").c_str(), 0);
    // The lock goes last, while still held: no other start can take a copy
    // on its way out.
    unlinkat(folderFd_.Get(), (stem_ + ".lock").c_str(), 0);
    Release();
}

} // namespace drafts
