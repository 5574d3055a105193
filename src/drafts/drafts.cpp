#include "drafts/drafts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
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

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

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
std::vector<Copy> ListCopies(const std::string& folder)
{
    std::vector<Copy> copies;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return copies;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        const int version = VersionOf(name);
        struct stat status;
        if (version == 0 || fstatat(dirfd(dir), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        copies.push_back({name.substr(0, name.size() - 4), version, status.st_mtim});
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::make_pair(a.changed.tv_sec, a.changed.tv_nsec) > std::make_pair(b.changed.tv_sec, b.changed.tv_nsec);
    });
    return copies;
}

// Makes the folder and those above it that are missing, each readable by the
// user alone, as the state folder's rules ask; existing ones are left as
// they are. A state folder that is not the user's alone is refused.
safefile::Result MakeFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return safefile::ProblemOf(errno, true);
        if (slash == std::string::npos)
            break;
    }
    // The folder itself, not what a link in its place leads to: it must be
    // the user's own and shut to others, or the drawing would be kept where
    // someone else may read or swap it.
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0)
        return safefile::ProblemOf(errno, true);
    if (S_ISLNK(status.st_mode) || (S_ISDIR(status.st_mode) && (status.st_uid != geteuid() || (status.st_mode & 077) != 0)))
        return safefile::Problem::BackupFolderNotPrivate;
    if (!S_ISDIR(status.st_mode))
        return safefile::Problem::NotAFolder;
    return safefile::Problem::NoProblem;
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
    const char* state = std::getenv("XDG_STATE_HOME");
    if (IsAbsolute(state))
        return std::string(state) + "/kavoru";
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return std::string(home) + "/.local/state/kavoru";
    return std::string();
}

Keeper::Keeper(std::string folder) : folder_(std::move(folder)) {}

namespace
{
// The lock goes while still held: a start that opened it meanwhile finds,
// once it holds it, that it is no longer the copy's lock (Claim).
void Unlock(const std::string& folder, const std::string& stem, int lock)
{
    unlink((folder + "/" + stem + ".lock").c_str());
    close(lock);
}
} // namespace

Keeper::~Keeper()
{
    if (lock_ >= 0)
        Unlock(folder_, stem_, lock_);
    for (const Held& held : left_)
        Unlock(folder_, held.stem, held.lock);
}

std::string Keeper::Path() const
{
    return stem_.empty() ? std::string() : folder_ + "/" + stem_ + ".tri";
}

bool Keeper::Claim(const std::string& stem, bool create)
{
    const std::string lock = folder_ + "/" + stem + ".lock";
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT | (create ? O_EXCL : 0);
    // A Kavoru removes its lock as it ends: one opened just before that is
    // no longer the copy's, and another start may have made a new one. The
    // lock held must be the one the folder names.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int fd = open(lock.c_str(), flags, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            close(fd);
            return false;
        }
        struct stat held, named;
        if (fstat(fd, &held) == 0 && lstat(lock.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
        {
            Release();
            lock_ = fd;
            stem_ = stem;
            return true;
        }
        close(fd);
        if (create)
            return false;
    }
    return false;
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
    for (const Copy& copy : ListCopies(folder_))
    {
        const std::string path = folder_ + "/" + copy.stem + ".tri";
        if (copy.version > kVersion)
        {
            errors += "kavoru\u00a0: " + path +
                      " vient d'une version plus récente de Kavoru\u00a0; il est laissé tel quel.\n";
            continue;
        }
        if (copy.stem == stem_ || !Claim(copy.stem, false))
            continue;
        Taken taken{{}, path};
        if (drawingfile::Load(path, taken.drawing))
        {
            written_ = taken.drawing;
            return taken;
        }
        // Gone meanwhile (its Kavoru saved it) is no news; anything else is.
        if (access(path.c_str(), F_OK) == 0)
            errors += "kavoru\u00a0: " + path + " n'est pas un dessin lisible\u00a0; il est laissé tel quel.\n";
        // The lock made to take it is no claim of anyone's.
        unlink((folder_ + "/" + copy.stem + ".lock").c_str());
        Release();
    }
    return std::nullopt;
}

int Keeper::CountWaiting() const
{
    int waiting = 0;
    for (const Copy& copy : ListCopies(folder_))
    {
        if (copy.version != kVersion || copy.stem == stem_)
            continue;
        const std::string lock = folder_ + "/" + copy.stem + ".lock";
        const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
    if (folder_.empty())
        return safefile::Problem::FolderMissing;
    // Each time: the folder may have been changed since the last copy.
    const safefile::Result made = MakeFolder(folder_);
    if (!made)
        return made;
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
    const safefile::Result saved = drawingfile::Save(Path(), drawing);
    if (saved)
        written_ = drawing;
    return saved;
}

void Keeper::Forget()
{
    if (stem_.empty())
        return;
    const std::string stem = folder_ + "/" + stem_;
    unlink((stem + ".tri").c_str());
    // The lock goes last, while still held: no other start can take a copy
    // on its way out.
    unlink((stem + ".lock").c_str());
    Release();
}

void Keeper::Leave()
{
    if (stem_.empty())
        return;
    left_.push_back({stem_, lock_, written_});
    lock_ = -1;
    stem_.clear();
}

bool Keeper::HasLeft(const drawing::Drawing& drawing) const
{
    return std::any_of(left_.begin(), left_.end(), [&](const Held& held) { return held.drawing == drawing; });
}

bool Keeper::TakeBack(const drawing::Drawing& drawing)
{
    const auto held = std::find_if(left_.begin(), left_.end(), [&](const Held& h) { return h.drawing == drawing; });
    if (held == left_.end())
        return false;
    Held back = std::move(*held);
    left_.erase(held);
    Leave();
    stem_ = std::move(back.stem);
    lock_ = back.lock;
    written_ = std::move(back.drawing);
    return true;
}

} // namespace drafts
