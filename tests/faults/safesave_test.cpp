// Saving over a file keeps what the file is: its owner, group, mode, extended
// attributes and other names. A file the user may not write is refused, and no
// failure loses the old file or leaves a temporary one behind. Every refusal
// says why, and in shared folders such as /tmp the traps that another user
// can set there are refused whatever the machine's settings.
//
// Under root, which ignores permissions, the cases about them run in a forked
// child that becomes the unprivileged user 65534; an ordinary runner runs
// them as itself, and skips those that need root (another user's files, a
// mount). Full disks are made real with a file size limit and a small file
// system, and failures of single calls are injected into a helper program
// through a preloaded library.

#include "drawingfile/drawingfile.h"
#include "posixacl.h"
#include "runner.h"
#include "shimrun.h"
#include "safefile/safefile.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using drawing::Drawing;
using safefile::Problem;

// In the tables, kNobody and kNogroup stand for the ordinary user whom the
// permission cases are about, and their group (runner::OrdinaryUser()).
constexpr uid_t kNobody = runner::kNobody;
constexpr gid_t kNogroup = runner::kNogroup;
constexpr uid_t kOtherUser = 1000;
constexpr gid_t kOtherGroup = 1000;

// The owner of a file that the runner saves over: another user where root
// can arrange it, the runner itself otherwise; the case is the same for Save.
uid_t FileOwner()
{
    return runner::IsRoot() ? kOtherUser : ::geteuid();
}
gid_t FileGroup()
{
    return runner::IsRoot() ? kOtherGroup : ::getegid();
}

// What every file holds before a save.
const std::string kOld = "0\n1 2 3 \n\n";

// One triangle whose name sets the size of the file.
Drawing Sample(std::size_t nameLength = 12)
{
    Drawing drawing;
    drawing.background = {50, 50, 200};
    drawing.triangles = {{std::string(nameLength, 'n'), {{{-120, 40}, {35, 150}, {60, -75}}}, {255, 0, 0}, 2}};
    return drawing;
}

std::string TextOf(const Drawing& drawing)
{
    std::ostringstream out;
    EXPECT_TRUE(drawingfile::Write(out, drawing));
    return out.str();
}

// Everything a save must keep or change in one file.
struct FileState
{
    std::string contents;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0; // permission, setuid, setgid and sticky bits
    nlink_t links = 0;
    ino_t inode = 0;

    // Same file, same data, same attributes: what a refused save leaves.
    bool operator==(const FileState& other) const
    {
        return SameAttributes(other) && contents == other.contents && inode == other.inode;
    }
    bool SameAttributes(const FileState& other) const
    {
        return uid == other.uid && gid == other.gid && mode == other.mode && links == other.links;
    }
};

std::ostream& operator<<(std::ostream& out, const FileState& state)
{
    return out << state.uid << ':' << state.gid << " mode 0" << std::oct << state.mode << std::dec
               << " links " << state.links << " inode " << state.inode << " \"" << state.contents << '"';
}

FileState StateOf(const fs::path& path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path << ": " << std::strerror(errno);
    // An ordinary runner reads its own write-only file by opening it up for
    // a moment; root reads anything.
    const bool unreadable = !runner::IsRoot() && (status.st_mode & S_IRUSR) == 0;
    if (unreadable)
        ::chmod(path.c_str(), (status.st_mode & 07777u) | S_IRUSR);
    const std::string contents = ReadFile(path);
    if (unreadable)
        ::chmod(path.c_str(), status.st_mode & 07777u);
    return {contents, status.st_uid, status.st_gid, status.st_mode & 07777u, status.st_nlink, status.st_ino};
}

// Every entry below a folder, by relative name: equal lists mean that nothing
// was added or left behind.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> Attributes(const fs::path& path)
{
    std::map<std::string, std::string> attributes;
    std::vector<char> names(65536);
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    EXPECT_GE(length, 0) << path << ": " << std::strerror(errno);
    for (ssize_t i = 0; i < length; i += static_cast<ssize_t>(std::strlen(&names[i])) + 1)
    {
        std::vector<char> value(65536);
        const ssize_t size = ::getxattr(path.c_str(), &names[i], value.data(), value.size());
        EXPECT_GE(size, 0) << &names[i];
        attributes[&names[i]].assign(value.data(), static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    }
    return attributes;
}

// A POSIX access ACL as the kernel stores it in system.posix_acl_access:
// owner rw, user 1000 rw, group r, mask rw, others nothing.
std::string AclGivingUser1000ReadWrite()
{
    using namespace posixacl;
    return Encode({{kOwner, 6}, {kNamedUser, 6, kOtherUser}, {kOwningGroup, 4}, {kMask, 6}, {kOthers, 0}});
}

// How a forked child runs Save.
struct ChildSetup
{
    bool asNobody = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // "NAME=value" to set in the child's environment, or "NAME" to remove.
    std::vector<std::string> environment{};
    // The group that the user 65534 takes under root.
    gid_t group = kNogroup;
    // Load the path instead of saving over it.
    bool load = false;
};

// Exit statuses of the save helper, and of a forked child that saved.
constexpr int kSaved = 0;
constexpr int kRefused = 1;
constexpr int kNoFileSizeLimit = 10;
constexpr int kCannotBecomeNobody = 11;
constexpr int kNoEnvironment = 12;

// A forked child whose save was refused ends with this status, so that the
// parent sees why.
int RefusedWith(Problem problem)
{
    return 100 + static_cast<int>(problem);
}

int StatusOf(const safefile::Result& result)
{
    return result ? kSaved : RefusedWith(result.GetProblem());
}

// A Load's outcome in the same terms: kSaved when it read a drawing.
int StatusOfLoad(const fs::path& path)
{
    Drawing drawing;
    return StatusOf(drawingfile::Load(path.string(), drawing));
}

// Runs Save in a forked child, so that the user, the limits and the
// environment it takes leave the test runner alone. An alarm ends a child
// whose save waits (on a FIFO): 128 + SIGALRM. It is long enough that a
// save on a loaded machine, in the sanitizer build, never meets it.
int SaveInChild(const fs::path& path, const Drawing& drawing, const ChildSetup& setup)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::alarm(30);
        for (const std::string& variable : setup.environment)
        {
            const std::size_t equals = variable.find('=');
            const int done = equals == std::string::npos
                                 ? ::unsetenv(variable.c_str())
                                 : ::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
            if (done != 0)
                ::_exit(kNoEnvironment);
        }
        if (setup.fileSizeLimit != RLIM_INFINITY)
        {
            // Writing past the limit then fails with EFBIG instead of
            // killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(kNoFileSizeLimit);
        }
        if (setup.asNobody && runner::IsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(setup.group) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannotBecomeNobody);
        if (setup.load)
            ::_exit(StatusOfLoad(path));
        ::_exit(StatusOf(drawingfile::Save(path.string(), drawing)));
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the save helper with the failure shim preloaded; `failure` names the
// call to fail as the shim reads it ("fsync:2:5"); `settings` adds more of
// the shim's ("KAVORU_SWAP=...").
int SaveWithInjectedFailure(const fs::path& source, const fs::path& target, const std::string& failure,
                            const std::vector<std::string>& settings = {})
{
    shimrun::Launch launch;
    launch.arguments = {KAVORU_SAVECHILD, source.string(), target.string()};
    launch.settings = settings;
    launch.settings.push_back("KAVORU_FAIL=" + failure);
    return shimrun::StatusOf(shimrun::RunWithShim(launch));
}

// A scratch folder that every user may work in, removed with its contents,
// and a state folder of the test's own, where backups go when a file's folder
// takes no new file: never the runner's home.
class SafeSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(state_.c_str(), 0777), 0);
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            oldStateHome_ = old;
        ASSERT_EQ(::setenv("XDG_STATE_HOME", state_.c_str(), 1), 0);
    }
    void TearDown() override
    {
        if (oldStateHome_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", oldStateHome_.c_str(), 1);
        for (const std::string& mountPoint : mounted_)
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        // An ordinary runner must open up the folders that a case closed.
        for (const fs::path& top : {dir_, state_})
        {
            std::error_code ignored;
            for (const auto& entry : fs::recursive_directory_iterator(top, ignored))
            {
                if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                    ::chmod(entry.path().c_str(), 0755);
            }
        }
    }

    fs::path PathOf(const std::string& name) const { return dir_ / name; }

    // A file as root prepares it; chown comes first since it clears the
    // setuid and setgid bits.
    void Put(const std::string& name, uid_t uid, gid_t gid, mode_t mode, const std::string& contents = kOld) const
    {
        uid = uid == kNobody ? runner::OrdinaryUser() : uid;
        gid = gid == kNogroup ? runner::OrdinaryGroup() : gid;
        const fs::path path = PathOf(name);
        fs::create_directories(path.parent_path());
        WriteFile(path, contents);
        ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << std::strerror(errno);
    }

    // A folder, its owner and mode: give it its mode once its files are put.
    void Folder(const fs::path& path, uid_t uid, gid_t gid, mode_t mode = 0777) const
    {
        uid = uid == kNobody ? runner::OrdinaryUser() : uid;
        gid = gid == kNogroup ? runner::OrdinaryGroup() : gid;
        fs::create_directories(path);
        ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path << ": " << std::strerror(errno);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    }

    const ScratchFolder scratch_{"safesave"};
    const fs::path dir_ = scratch_.Path();
    const ScratchFolder stateScratch_{"safesave-etat"};
    const fs::path state_ = stateScratch_.Path();
    std::string oldStateHome_;
    std::vector<std::string> mounted_;
};

// The files below a folder, folders left out: a backup left behind shows.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : Entries(folder))
    {
        if (!fs::is_directory(fs::symlink_status(folder / name)))
            names.push_back(name);
    }
    return names;
}

TEST_F(SafeSave, RootKeepsOwnerGroupAndModeAndStillReplacesTheFileWhole)
{
    SKIP_UNLESS_ROOT("the files belong to another user or to root");
    struct Case
    {
        const char* label;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's file", kOtherUser, kOtherGroup, 0640},
        {"setuid and setgid bits", 0, 0, 06755},
        {"setgid without group execution", kOtherUser, kOtherGroup, 02644},
        {"sticky and read-only, which root may still write", kOtherUser, 0, 01444},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Put("dessin.tri", c.uid, c.gid, c.mode);
        const FileState before = StateOf(PathOf("dessin.tri"));
        ASSERT_TRUE(drawingfile::Save(PathOf("dessin.tri").string(), Sample()));
        const FileState after = StateOf(PathOf("dessin.tri"));
        EXPECT_EQ(after.contents, TextOf(Sample()));
        EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
        // A file of one name is replaced by a rename, so that a crash leaves
        // the old file or the new one and never a mixture.
        EXPECT_NE(after.inode, before.inode);
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"dessin.tri"}) << "a temporary file was left behind";
    }
}

TEST_F(SafeSave, EveryNameOfAHardLinkedFileSeesTheNewDrawing)
{
    Put("dessin.tri", FileOwner(), FileGroup(), 0664);
    fs::create_directories(dir_ / "ailleurs");
    fs::create_hard_link(PathOf("dessin.tri"), PathOf("ailleurs/autre.tri"));
    const FileState before = StateOf(PathOf("dessin.tri"));

    ASSERT_TRUE(drawingfile::Save(PathOf("dessin.tri").string(), Sample()));
    for (const char* name : {"dessin.tri", "ailleurs/autre.tri"})
    {
        SCOPED_TRACE(name);
        const FileState after = StateOf(PathOf(name));
        EXPECT_EQ(after.contents, TextOf(Sample()));
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
    }
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"ailleurs", "ailleurs/autre.tri", "dessin.tri"}));
}

// The user 65534 saves over files in folders prepared by root.
TEST_F(SafeSave, AnOrdinaryUserWritesWhatTheyMayAndIsRefusedTheRest)
{
    enum Outcome
    {
        Refused,
        Replaced,       // by a new file that took the old one's place
        RewrittenInPlace // the same file, so the same inode
    };
    struct Case
    {
        const char* label;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        mode_t folderMode;
        Outcome outcome;
        Problem problem = Problem::NoProblem; // when refused
    };
    const Case cases[] = {
        {"own read-only file in a writable folder", kNobody, kNogroup, 0444, 0777, Refused, Problem::NoRightToWrite},
        {"another user's file that the user may only read", kOtherUser, kOtherGroup, 0644, 0777, Refused,
         Problem::NoRightToWrite},
        {"own file in a folder that the user may not write", kNobody, kNogroup, 0644, 0555, RewrittenInPlace},
        {"another user's file that the user's group may write", kOtherUser, kNogroup, 0664, 0777, RewrittenInPlace},
        {"own file of a group the user is not in", kNobody, 0, 0664, 0777, RewrittenInPlace},
        {"own file of the user's group, setgid", kNobody, kNogroup, 02660, 0777, Replaced},
        {"own file that the user may write but not read", kNobody, kNogroup, 0200, 0777, Replaced},
        // Rewriting in place needs the old bytes, to put them back on failure.
        {"unreadable file in a folder that the user may not write", kNobody, kNogroup, 0200, 0555, Refused,
         Problem::NoRightToRead},
    };
    int number = 0;
    std::string needRoot;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (!runner::IsRoot() && (c.uid != kNobody || c.gid != kNogroup))
        {
            needRoot += needRoot.empty() ? c.label : std::string(", ") + c.label;
            continue;
        }
        const std::string folder = "cas" + std::to_string(++number);
        Put(folder + "/dessin.tri", c.uid, c.gid, c.mode);
        ASSERT_EQ(::chmod(PathOf(folder).c_str(), c.folderMode), 0);
        const fs::path target = PathOf(folder + "/dessin.tri");
        const FileState before = StateOf(target);

        const int status = SaveInChild(target, Sample(), {true});
        ASSERT_NE(status, kCannotBecomeNobody) << "root could not become the user 65534";
        const FileState after = StateOf(target);
        if (c.outcome == Refused)
        {
            EXPECT_EQ(status, RefusedWith(c.problem));
            EXPECT_EQ(after, before);
        }
        else
        {
            EXPECT_EQ(status, kSaved);
            EXPECT_EQ(after.contents, TextOf(Sample()));
            EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
            EXPECT_EQ(after.inode == before.inode, c.outcome == RewrittenInPlace);
        }
        EXPECT_EQ(Entries(PathOf(folder)), std::vector<std::string>{"dessin.tri"});
        EXPECT_EQ(FilesIn(state_), std::vector<std::string>{}) << "a backup was left behind";
    }
    if (!needRoot.empty())
        GTEST_SKIP() << "needs root: " << needRoot;
}

TEST_F(SafeSave, ExtendedAttributesAndAclsAreKept)
{
    const std::string acl = AclGivingUser1000ReadWrite();
    const auto prepare = [&](const std::string& name) {
        Put(name, FileOwner(), FileGroup(), 0640);
        ASSERT_EQ(::setxattr(PathOf(name).c_str(), "user.kavoru.auteur", "Zo\xC3\xA9", 4, 0), 0)
            << "the temporary folder must take extended attributes: " << std::strerror(errno);
        ASSERT_EQ(::setxattr(PathOf(name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
            << "the temporary folder must take ACLs: " << std::strerror(errno);
    };
    // A folder whose default ACL would give a new file entries of its own.
    const std::string defaultAcl = acl;
    fs::create_directories(dir_ / "heritage");
    ASSERT_EQ(::setxattr(PathOf("heritage").c_str(), "system.posix_acl_default", defaultAcl.data(),
                         defaultAcl.size(), 0),
              0)
        << std::strerror(errno);

    prepare("seul.tri");
    prepare("lie.tri");
    fs::create_hard_link(PathOf("lie.tri"), PathOf("lien.tri"));
    Put("heritage/sans_acl.tri", FileOwner(), FileGroup(), 0604);
    ASSERT_EQ(::removexattr(PathOf("heritage/sans_acl.tri").c_str(), "system.posix_acl_access"), 0);
    for (const char* name : {"seul.tri", "lie.tri", "heritage/sans_acl.tri"})
    {
        SCOPED_TRACE(name);
        const auto attributesBefore = Attributes(PathOf(name));
        const FileState before = StateOf(PathOf(name));
        ASSERT_TRUE(drawingfile::Save(PathOf(name).string(), Sample()));
        EXPECT_EQ(Attributes(PathOf(name)), attributesBefore);
        const FileState after = StateOf(PathOf(name));
        EXPECT_EQ(after.contents, TextOf(Sample()));
        EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
    }
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"heritage", "heritage/sans_acl.tri", "lie.tri", "lien.tri",
                                                       "seul.tri"}));
}

// A full disk, however the fault is made: the old file, whose size is below
// the limit, must be whole again after the failed save of a larger drawing.
TEST_F(SafeSave, AFullDiskKeepsTheOldFile)
{
    struct Disk
    {
        const char* label;
        std::string folder;
        rlim_t fileSizeLimit;
        Problem problem;
    };
    std::vector<Disk> disks = {{"a file size limit", "limite", 8192, Problem::FileTooLarge}};
    // A real full file system, which only root may mount; the file size limit
    // above shows the same fault to anyone.
    fs::create_directories(dir_ / "petit");
    if (runner::IsRoot())
    {
        ASSERT_EQ(::mount("tmpfs", PathOf("petit").c_str(), "tmpfs", 0, "size=8k,mode=0777"), 0)
            << std::strerror(errno);
        mounted_.push_back(PathOf("petit").string());
        disks.push_back({"an 8 KiB tmpfs", "petit", RLIM_INFINITY, Problem::DiskFull});
    }
    const Drawing large = Sample(12000);
    for (const Disk& disk : disks)
    {
        SCOPED_TRACE(disk.label);
        const fs::path folder = PathOf(disk.folder);
        fs::create_directories(folder);
        WriteFile(folder / "seul.tri", kOld);
        WriteFile(folder / "lie.tri", kOld);
        fs::create_hard_link(folder / "lie.tri", folder / "lien.tri");
        const auto entries = Entries(folder);
        for (const char* name : {"seul.tri", "lie.tri", "nouveau.tri"})
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(SaveInChild(folder / name, large, {false, disk.fileSizeLimit}), RefusedWith(disk.problem));
            EXPECT_EQ(Entries(folder), entries);
        }
        for (const char* name : {"seul.tri", "lie.tri", "lien.tri"})
            EXPECT_EQ(ReadFile(folder / name), kOld) << name;
        // A drawing that fits is saved.
        EXPECT_EQ(SaveInChild(folder / "lie.tri", Sample(), {false, disk.fileSizeLimit}), kSaved);
        EXPECT_EQ(ReadFile(folder / "lien.tri"), TextOf(Sample()));
    }
    if (!runner::IsRoot())
        GTEST_SKIP() << "needs root: the full 8 KiB tmpfs (the file size limit was tried)";
}

// Every write, fsync, close, rename, ftruncate and pread that a save makes is
// made to fail in turn, one per run. Whatever fails, Save's answer is the
// truth: on false every file is as it was and no temporary file remains; on
// true (a failure it may ignore, such as the folder's own fsync) every name of
// the file holds the new drawing.
TEST_F(SafeSave, AFailedCallNeverCostsTheOldFile)
{
    const std::string source = PathOf("source.tri").string();
    ASSERT_TRUE(drawingfile::Save(source, Sample()));
    const std::string saved = ReadFile(source);
    struct Case
    {
        const char* label;
        std::vector<std::string> linkedNames; // the target first; empty: a new file
        std::vector<std::string> mustFail;    // calls whose failure Save must report
    };
    // A file system without RENAME_NOREPLACE answers EINVAL: a new file and a
    // backup are then put in place by a hard link, and the save goes on; the
    // plain rename over an old file has no such way round.
    const Case cases[] = {
        {"a new file", {}, {"write", "fsync", "close", "rename"}},
        {"a file of one name, replaced", {"dessin.tri"}, {"write", "fsync", "close", "rename", "rename EINVAL"}},
        // The backup must be on disk first: failing to rename it into place
        // refuses the save.
        {"a hard-linked file, rewritten in place", {"dessin.tri", "autre.tri"},
         {"write", "fsync", "close", "ftruncate", "pread", "rename"}},
    };
    const struct
    {
        const char* label;
        const char* call;
        int error;
    } calls[] = {{"write", "write", ENOSPC},       {"fsync", "fsync", EIO},        {"close", "close", EIO},
                 {"rename", "rename", EIO},       {"rename EINVAL", "rename", EINVAL},
                 {"ftruncate", "ftruncate", EIO}, {"pread", "pread", EIO}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path folder = PathOf(std::string("cas-") + std::to_string(&c - cases));
        const fs::path target = folder / (c.linkedNames.empty() ? "nouveau.tri" : c.linkedNames.front());
        for (const auto& call : calls)
        {
            SCOPED_TRACE(call.label);
            bool reported = false;
            for (int which = 1; which <= 50; ++which)
            {
                SCOPED_TRACE("call number " + std::to_string(which));
                fs::remove_all(folder);
                fs::create_directories(folder);
                for (const std::string& name : c.linkedNames)
                {
                    if (name == c.linkedNames.front())
                        Put(folder.filename().string() + "/" + name, FileOwner(), FileGroup(), 0640);
                    else
                        fs::create_hard_link(target, folder / name);
                }
                const std::vector<std::string> entriesBefore = Entries(folder);
                std::map<std::string, FileState> before;
                for (const std::string& name : c.linkedNames)
                    before[name] = StateOf(folder / name);

                const int status = SaveWithInjectedFailure(source, target,
                                                           std::string(call.call) + ':' + std::to_string(which) +
                                                               ':' + std::to_string(call.error));
                ASSERT_TRUE(status >= 0 && status <= 3) << "the save helper failed: status " << status;
                if ((status & 2) == 0)
                {
                    EXPECT_EQ(status, kSaved) << "nothing failed";
                    break;
                }
                if ((status & 1) == kRefused)
                {
                    reported = true;
                    EXPECT_EQ(Entries(folder), entriesBefore);
                    for (const std::string& name : c.linkedNames)
                        EXPECT_EQ(StateOf(folder / name), before[name]) << name;
                }
                else
                {
                    for (const std::string& name : c.linkedNames)
                        EXPECT_EQ(ReadFile(folder / name), saved) << name;
                    EXPECT_EQ(ReadFile(target), saved);
                    EXPECT_EQ(Entries(folder).size(), std::max<std::size_t>(c.linkedNames.size(), 1));
                }
            }
            const bool mustFail = std::find(c.mustFail.begin(), c.mustFail.end(), call.label) != c.mustFail.end();
            EXPECT_EQ(reported, mustFail) << "a failure of this call is reported";
        }
    }
}

int UmaskFromProc()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("Umask:", 0) == 0)
            return std::stoi(line.substr(6), nullptr, 8);
    }
    return -1;
}

// The program has other threads (the GL driver's, GLib's), which create files
// too: Save must not set the umask to anything else, even for a moment.
TEST_F(SafeSave, NeverChangesTheUmaskEvenForAMoment)
{
    const mode_t old = ::umask(027);
    std::atomic<bool> done{false};
    std::atomic<int> looks{0};
    std::atomic<int> changes{0};
    std::thread watcher([&] {
        while (!done)
        {
            if (UmaskFromProc() != 027)
                ++changes;
            ++looks;
        }
    });
    for (int i = 0; i < 200 && changes == 0; ++i)
    {
        static_cast<void>(drawingfile::Save(PathOf("neuf.tri").string(), Sample()));
        ::unlink(PathOf("neuf.tri").c_str());
        // Saves that fail early are quicker, so they give more chances.
        for (int k = 0; k < 20; ++k)
            static_cast<void>(drawingfile::Save(PathOf("absent/neuf.tri").string(), Sample()));
    }
    done = true;
    watcher.join();
    ::umask(old);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(changes, 0) << "another thread saw the umask change";
}

} // namespace

namespace
{

// The kernel's rule against links planted in shared folders such as /tmp,
// kept whatever the machine's setting: in a sticky folder that others may
// write, world or group (a team's folder, which the kernel's rule leaves
// out), a link is followed only when its owner is the user or the folder's
// owner. Reading through it is refused as saving is.
TEST_F(SafeSave, LinksPlantedByAnotherUserInASharedFolderAreNotFollowed)
{
    SKIP_UNLESS_ROOT("the links must belong to another user");
    struct Case
    {
        const char* label;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky shared folder", 01777, 0, kOtherUser, false},
        {"another user's link in a team's folder, sticky and group-writable", 01770, 0, kOtherUser, false},
        {"another user's link in a team's folder, setgid too", 03770, 0, kOtherUser, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"the folder owner's link", 01777, kOtherUser, kOtherUser, true},
        {"another user's link in a shared folder without the sticky bit", 0777, 0, kOtherUser, true},
        {"another user's link in a sticky folder that others may not write", 01755, 0, kOtherUser, true},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string folder = "partage" + std::to_string(++number);
        Put("important" + std::to_string(number) + ".tri", 0, 0, 0644);
        const fs::path important = PathOf("important" + std::to_string(number) + ".tri");
        fs::create_directories(PathOf(folder));
        const fs::path link = PathOf(folder + "/dessin.tri");
        fs::create_symlink(important, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0) << std::strerror(errno);
        ASSERT_EQ(::chown(PathOf(folder).c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(PathOf(folder).c_str(), c.folderMode), 0);

        EXPECT_EQ(StatusOfLoad(link), c.followed ? kSaved : RefusedWith(Problem::PlantedLink)) << "read";
        EXPECT_EQ(StatusOf(drawingfile::Save(link.string(), Sample())),
                  c.followed ? kSaved : RefusedWith(Problem::PlantedLink));
        EXPECT_EQ(ReadFile(important), c.followed ? TextOf(Sample()) : kOld);
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
        EXPECT_EQ(Entries(PathOf(folder)), std::vector<std::string>{"dessin.tri"});
    }
}

// Every name that the file system accepts can be saved to, whichever way the
// file is written; the temporary and backup names never make it too long.
TEST_F(SafeSave, NamesOfTheLongestLengthAreSaved)
{
    const std::string longest = std::string(255 - 4, 'n') + ".tri";
    struct Case
    {
        const char* label;
        bool exists;
        bool hardLinked;
    };
    for (const Case& c : {Case{"a new file", false, false}, Case{"a replaced file", true, false},
                          Case{"a file rewritten in place", true, true}})
    {
        SCOPED_TRACE(c.label);
        fs::remove_all(PathOf("long"));
        fs::create_directories(PathOf("long"));
        const fs::path target = PathOf("long/" + longest);
        if (c.exists)
            WriteFile(target, kOld);
        if (c.hardLinked)
            fs::create_hard_link(target, PathOf("long/autre.tri"));
        EXPECT_TRUE(drawingfile::Save(target.string(), Sample()));
        EXPECT_EQ(ReadFile(target), TextOf(Sample()));
        const std::vector<std::string> names =
            c.hardLinked ? std::vector<std::string>{"autre.tri", longest} : std::vector<std::string>{longest};
        EXPECT_EQ(Entries(PathOf("long")), names);
        EXPECT_EQ(FilesIn(state_), std::vector<std::string>{}) << "a backup was left behind";
    }
}

// Only a regular file is saved over: a FIFO or a device in the file's place,
// or at the end of a link, is refused without being opened (opening a FIFO
// to write waits for a reader; a device acts on being opened) and left as it
// is.
TEST_F(SafeSave, SpecialFilesAreRefusedWithoutBeingOpened)
{
    const fs::path fifo = PathOf("tube.tri");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
    fs::create_symlink("tube.tri", PathOf("vers_tube.tri"));
    // Under root a save that wrongly went ahead could replace the machine's
    // /dev/null, so root gets a null device of its own.
    fs::path device = "/dev/null";
    if (runner::IsRoot())
    {
        device = PathOf("nul");
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
    }
    struct stat deviceBefore{};
    ASSERT_EQ(::stat(device.c_str(), &deviceBefore), 0);
    fs::create_symlink(device, PathOf("vers_nul.tri"));
    const auto entries = Entries(dir_);

    const fs::path paths[] = {fifo, PathOf("vers_tube.tri"), device, PathOf("vers_nul.tri")};
    // No one reads the FIFO: a save that opened it to write would wait until
    // the child's alarm.
    for (const fs::path& path : paths)
        EXPECT_EQ(SaveInChild(path, Sample(), {}), RefusedWith(Problem::SpecialFile)) << path;

    // A reader that was there first: poll reports the FIFO hung up once a
    // writer has come and gone, so it tells whether the save opened it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    for (const char* name : {"tube.tri", "vers_tube.tri"})
        EXPECT_EQ(StatusOf(drawingfile::Save(PathOf(name).string(), Sample())), RefusedWith(Problem::SpecialFile));
    pollfd watch{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&watch, 1, 0), 0) << "the FIFO was opened to be written";
    ::close(reader);

    EXPECT_EQ(Entries(dir_), entries);
    EXPECT_TRUE(fs::is_fifo(fifo));
    struct stat deviceAfter{};
    ASSERT_EQ(::stat(device.c_str(), &deviceAfter), 0);
    EXPECT_TRUE(S_ISCHR(deviceAfter.st_mode) && deviceAfter.st_rdev == deviceBefore.st_rdev &&
                deviceAfter.st_ino == deviceBefore.st_ino)
        << device << " is no longer the device it was";
}

// The file checked is the file rewritten, opened again through the descriptor
// that looked at it: when another user exchanges it for a FIFO of theirs
// just before any open of an in-place rewrite, the FIFO is never opened, and
// the file holds its old bytes or its new ones.
TEST_F(SafeSave, AFileExchangedForAFifoDuringARewriteIsNeverOpened)
{
    const std::string source = PathOf("source.tri").string();
    ASSERT_TRUE(drawingfile::Save(source, Sample()));
    const std::string saved = ReadFile(source);
    const fs::path folder = PathOf("cas");
    const fs::path target = folder / "dessin.tri";
    const fs::path fifo = folder / "tube";
    const std::vector<std::string> exchange = {"KAVORU_PLANT=" + target.string(), "KAVORU_SWAP=" + fifo.string()};
    int exchanged = 0;
    for (int which = 1; which <= 40; ++which)
    {
        SCOPED_TRACE("before open number " + std::to_string(which));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // A second name: the file is rewritten in place.
        WriteFile(target, kOld);
        fs::create_hard_link(target, folder / "autre.tri");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
        // poll reports the FIFO hung up once a writer has come and gone.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0) << std::strerror(errno);

        const int status =
            SaveWithInjectedFailure(source, target, "exchange:" + std::to_string(which) + ":1", exchange);
        pollfd watch{reader, POLLIN, 0};
        EXPECT_EQ(::poll(&watch, 1, 0), 0) << "the FIFO was opened";
        ::close(reader);
        ASSERT_TRUE(status >= 0 && status <= 3) << "the save helper failed: status " << status;
        const std::string now = ReadFile(folder / "autre.tri");
        EXPECT_TRUE(now == kOld || now == saved) << now;
        if ((status & 2) == 0)
            break; // the save made fewer opens
        exchanged += (status & 1) == kSaved && fs::is_fifo(target) && now == saved;
    }
    EXPECT_GT(exchanged, 0) << "no save went through with the file exchanged: the test proves nothing";
}

// The setgid bit is kept, as the other mode bits are, but where the one who
// saves is outside the file's group: a new file could not take the bit (the
// kernel drops it from their fchmod), so the file is rewritten in place, and
// their write clears it by the kernel's rule (since Linux 6.2 even without
// group execution), which only the owner could undo, and the owner outside
// the group may not. A new file that lost the bit is never put in place.
TEST_F(SafeSave, TheSetgidBitIsKeptButWhereTheKernelClearsIt)
{
    SKIP_UNLESS_ROOT("the file's group must be one that its owner is not in");
    struct Case
    {
        const char* label;
        mode_t mode;
        gid_t saverGroup;
        std::vector<mode_t> after; // one of these, as the kernel decides
    };
    const Case cases[] = {
        {"the owner in the file's group", 02775, kOtherGroup, {02775}},
        {"the owner outside the file's group", 02664, kNogroup, {02664, 0664}},
        {"the owner outside the group, which may execute it", 02774, kNogroup, {0774}},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // New files of a setgid folder take its group, so that a new file
        // could be given the old one's group without chown.
        const std::string folderName = "sgid" + std::to_string(++number);
        Folder(PathOf(folderName), 0, kOtherGroup, 02777);
        Put(folderName + "/dessin.tri", kNobody, kOtherGroup, c.mode);
        const fs::path target = PathOf(folderName + "/dessin.tri");
        const FileState before = StateOf(target);

        EXPECT_EQ(SaveInChild(target, Sample(), {true, RLIM_INFINITY, {}, c.saverGroup}), kSaved);
        const FileState after = StateOf(target);
        EXPECT_EQ(after.contents, TextOf(Sample()));
        EXPECT_NE(std::find(c.after.begin(), c.after.end(), after.mode), c.after.end())
            << "mode 0" << std::oct << after.mode;
        EXPECT_EQ(after.gid, before.gid);
        if (c.saverGroup != before.gid)
        {
            EXPECT_EQ(after.inode, before.inode) << "a new file that could not take the setgid bit took the old "
                                                    "one's place: the final check of the mode is missing";
        }
        EXPECT_EQ(Entries(PathOf(folderName)), std::vector<std::string>{"dessin.tri"});
    }
}

// A file rewritten in place has its old bytes in a backup while it is
// rewritten (the crash test shows when): "NAME~" beside it, or, where its
// folder takes no new file, in the user's state folder. A backup already
// there may be that of an earlier crash, and is left as it is; a name too
// long to take the "~" still gets a backup; none is left behind.
TEST_F(SafeSave, RewritingInPlaceKeepsAnEarlierBackupAndLeavesNoneOfItsOwn)
{
    struct Case
    {
        const char* label;
        bool hardLinked; // otherwise in a folder that the user may not write
        std::string name;
        bool earlierBackup;
    };
    const Case cases[] = {
        {"a hard-linked file whose NAME~ is taken", true, "dessin.tri", true},
        {"a file in a closed folder whose NAME~ is taken in the state folder", false, "dessin.tri", true},
        {"a file of the longest name in a closed folder", false, std::string(255, 'n'), false},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string folderName = "cas" + std::to_string(++number);
        const fs::path folder = PathOf(folderName);
        const fs::path stateHome = state_ / folderName;
        const fs::path target = folder / c.name;
        const fs::path earlier = (c.hardLinked ? folder : stateHome / "kavoru") / (c.name + "~");
        Folder(folder, kNobody, kNogroup);
        Folder(stateHome, kNobody, kNogroup, 0755);
        Put(folderName + "/" + c.name, kNobody, kNogroup, 0644);
        if (c.hardLinked)
            fs::create_hard_link(target, folder / "autre.tri");
        if (c.earlierBackup)
        {
            Folder(earlier.parent_path(), kNobody, kNogroup, c.hardLinked ? 0777 : 0700);
            ASSERT_TRUE(WriteFile(earlier, "la sauvegarde d'avant"));
            ASSERT_EQ(::chown(earlier.c_str(), runner::OrdinaryUser(), runner::OrdinaryGroup()), 0);
        }
        if (!c.hardLinked)
        {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }
        const auto entries = Entries(folder);
        const FileState before = StateOf(target);

        const int status =
            SaveInChild(target, Sample(), {true, RLIM_INFINITY, {"XDG_STATE_HOME=" + stateHome.string()}});
        ASSERT_NE(status, kCannotBecomeNobody) << "root could not become the user 65534";
        EXPECT_EQ(status, kSaved);
        const FileState after = StateOf(target);
        EXPECT_EQ(after.contents, TextOf(Sample()));
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
        EXPECT_EQ(Entries(folder), entries);
        if (c.earlierBackup)
        {
            EXPECT_EQ(ReadFile(earlier), "la sauvegarde d'avant");
        }
        const std::vector<std::string> kept = {"kavoru/" + c.name + "~"};
        EXPECT_EQ(FilesIn(stateHome), c.earlierBackup && !c.hardLinked ? kept : std::vector<std::string>{});
    }
}

// Where a file's folder takes no new file, its old bytes are kept in
// $XDG_STATE_HOME/kavoru, or ~/.local/state/kavoru, made for the user alone;
// where neither takes a backup, the file is not rewritten at all.
TEST_F(SafeSave, AFileInAClosedFolderIsBackedUpInTheUsersStateFolderOrNotRewritten)
{
    struct Case
    {
        const char* label;
        const char* stateHome; // "open", "closed", or nullptr for unset
        const char* home;
        bool saved;
        const char* backups; // below the open folder
    };
    const Case cases[] = {
        {"$XDG_STATE_HOME", "open", "closed", true, "kavoru"},
        {"~/.local/state, with no XDG_STATE_HOME", nullptr, "open", true, ".local/state/kavoru"},
        {"neither may be written", "closed", "closed", false, nullptr},
        {"no XDG_STATE_HOME, and a home that may not be written", nullptr, "closed", false, nullptr},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string folderName = "cas" + std::to_string(++number);
        const fs::path folder = PathOf(folderName);
        const std::map<std::string, fs::path> places = {{"open", state_ / (folderName + "-ouvert")},
                                                        {"closed", state_ / (folderName + "-ferme")}};
        Folder(places.at("open"), kNobody, kNogroup, 0755);
        Folder(places.at("closed"), kNobody, kNogroup, 0555);
        Folder(folder, kNobody, kNogroup);
        Put(folderName + "/dessin.tri", kNobody, kNogroup, 0644);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        const fs::path target = folder / "dessin.tri";
        const FileState before = StateOf(target);
        ChildSetup setup{true};
        setup.environment = {c.stateHome != nullptr ? "XDG_STATE_HOME=" + places.at(c.stateHome).string()
                                                    : "XDG_STATE_HOME",
                             "HOME=" + places.at(c.home).string()};

        const int status = SaveInChild(target, Sample(), setup);
        ASSERT_NE(status, kCannotBecomeNobody) << "root could not become the user 65534";
        if (c.saved)
        {
            EXPECT_EQ(status, kSaved);
            const FileState after = StateOf(target);
            EXPECT_EQ(after.contents, TextOf(Sample()));
            EXPECT_EQ(after.inode, before.inode);
            const fs::path backups = places.at("open") / c.backups;
            struct stat made{};
            ASSERT_EQ(::stat(backups.c_str(), &made), 0) << backups << ": " << std::strerror(errno);
            EXPECT_EQ(made.st_mode & 07777u, 0700u) << "the backups of a user's files are theirs alone";
            EXPECT_EQ(made.st_uid, runner::OrdinaryUser());
        }
        else
        {
            EXPECT_EQ(status, RefusedWith(Problem::NoBackup));
            EXPECT_EQ(StateOf(target), before);
        }
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"dessin.tri"});
        EXPECT_EQ(FilesIn(places.at("open")), std::vector<std::string>{}) << "a backup was left behind";
        EXPECT_EQ(Entries(places.at("closed")), std::vector<std::string>{});
    }
}

// The state folder is walked as any path is, and must be the user's alone:
// through a link that another user planted in a shared folder, or where
// $XDG_STATE_HOME/kavoru is another user's or others may read it, no backup
// is made there, nothing is made where the link leads, and the file is not
// rewritten.
TEST_F(SafeSave, TheStateFolderMustBeTheUsersAlone)
{
    SKIP_UNLESS_ROOT("the link and the folders belong to another user");
    struct Case
    {
        const char* label;
        const char* stateHome; // below the case's folder
        uid_t linkOwner;       // of "partage/etat", which leads to "cible"
        uid_t stateOwner;      // of "cible/kavoru", made beforehand when not 0
        mode_t stateMode;
    };
    const Case cases[] = {
        {"a link planted by another user in a shared folder", "partage/etat", kOtherUser, 0, 0},
        {"a state folder of another user", "cible", kNobody, kOtherUser, 0700},
        {"a state folder that others may read", "cible", kNobody, kNobody, 0755},
        {"a state folder that the group may read", "cible", kNobody, kNobody, 0750},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path root = PathOf("etat" + std::to_string(++number));
        // The user's own folder, which the link leads to ("~/.ssh").
        Folder(root / "cible", kNobody, kNogroup, 0700);
        if (c.stateOwner != 0)
            Folder(root / "cible/kavoru", c.stateOwner, c.stateOwner == kNobody ? kNogroup : kOtherGroup, c.stateMode);
        Folder(root / "partage", 0, 0, 01777);
        fs::create_symlink(root / "cible", root / "partage/etat");
        ASSERT_EQ(::lchown((root / "partage/etat").c_str(), c.linkOwner, c.linkOwner), 0);
        // A file in a folder that takes no new file: its backup goes to the
        // state folder.
        Folder(root / "ferme", kNobody, kNogroup);
        Put((root / "ferme/dessin.tri").lexically_relative(dir_).string(), kNobody, kNogroup, 0644);
        ASSERT_EQ(::chmod((root / "ferme").c_str(), 0555), 0);
        const fs::path target = root / "ferme/dessin.tri";
        const FileState before = StateOf(target);
        const auto entries = Entries(root / "cible");
        ChildSetup setup{true};
        setup.environment = {"XDG_STATE_HOME=" + (root / c.stateHome).string()};

        EXPECT_EQ(SaveInChild(target, Sample(), setup), RefusedWith(Problem::BackupFolderNotPrivate));
        EXPECT_EQ(StateOf(target), before);
        EXPECT_EQ(Entries(root / "cible"), entries) << "something was made in the state folder or where the link leads";
    }
}

// A new file gets what any new file of its folder gets from a program that
// creates it with mode 0666: the umask's mode, or the folder's default ACL.
TEST_F(SafeSave, ANewFileGetsTheModeOfTheUmaskOrTheFoldersDefaultAcl)
{
    fs::create_directories(PathOf("heritage"));
    const std::string acl = AclGivingUser1000ReadWrite();
    ASSERT_EQ(::setxattr(PathOf("heritage").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    struct Case
    {
        const char* folder;
        mode_t umask;
    };
    for (const Case& c : {Case{".", 022}, Case{".", 027}, Case{".", 077}, Case{".", 0}, Case{"heritage", 077}})
    {
        std::ostringstream label;
        label << c.folder << ", umask 0" << std::oct << c.umask;
        SCOPED_TRACE(label.str());
        const fs::path saved = PathOf(std::string(c.folder) + "/neuf.tri");
        const fs::path model = PathOf(std::string(c.folder) + "/modele");
        const mode_t old = ::umask(c.umask);
        const bool done = static_cast<bool>(drawingfile::Save(saved.string(), Sample()));
        ::close(::open(model.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
        ::umask(old);
        ASSERT_TRUE(done);
        EXPECT_EQ(StateOf(saved).mode, StateOf(model).mode);
        EXPECT_EQ(Attributes(saved), Attributes(model));
        fs::remove(saved);
        fs::remove(model);
    }
}

// Who saves, in the cases about shared folders: the runner itself, in the
// test's process, or the user 65534 in a forked child (of `group`, under
// root).
enum class Saver
{
    Runner,
    Nobody,
};

int SaveAs(Saver saver, const fs::path& path, const Drawing& drawing, gid_t group = kNogroup)
{
    if (saver == Saver::Runner)
        return StatusOf(drawingfile::Save(path.string(), drawing));
    return SaveInChild(path, drawing, {true, RLIM_INFINITY, {}, group});
}

// Reads rather than writes, as the same user: a read walks the path as a
// save does, and refuses what it refuses.
int LoadAs(Saver saver, const fs::path& path, gid_t group = kNogroup)
{
    if (saver == Saver::Runner)
        return StatusOfLoad(path);
    return SaveInChild(path, {}, {true, RLIM_INFINITY, {}, group, true});
}

// The kernel's rule against files planted in shared folders
// (protected_regular=2), kept whatever the machine's setting, and for root
// too as the kernel does: in a sticky folder that others may write, world or
// group, a file owned by neither the user nor the folder's owner is left
// alone, so that no one makes another user write into a file of their
// choosing.
TEST_F(SafeSave, AnotherUsersFileInASharedFolderIsLeftAlone)
{
    SKIP_UNLESS_ROOT("the files and folders belong to other users");
    struct Case
    {
        const char* label;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t fileOwner;
        gid_t fileGroup;
        Saver saver;
        bool saved;
    };
    const Case cases[] = {
        {"world-writable", 01777, 0, 0, kOtherUser, kOtherGroup, Saver::Nobody, false},
        {"world-writable, saved by root", 01777, 0, 0, kOtherUser, kOtherGroup, Saver::Runner, false},
        {"group-writable", 01770, 0, kNogroup, kOtherUser, kOtherGroup, Saver::Nobody, false},
        {"group-writable, saved by root", 01770, 0, kNogroup, kOtherUser, kOtherGroup, Saver::Runner, false},
        {"root's file in another user's shared folder", 01777, kOtherUser, kOtherGroup, 0, 0, Saver::Nobody, false},
        {"the user's own file", 01777, 0, 0, kNobody, kNogroup, Saver::Nobody, true},
        {"the folder owner's file", 01777, kOtherUser, kOtherGroup, kOtherUser, kOtherGroup, Saver::Nobody, true},
        {"a sticky folder that others may not write", 01755, 0, 0, kOtherUser, kOtherGroup, Saver::Nobody, true},
        {"a world-writable folder that is not sticky", 0777, 0, 0, kOtherUser, kOtherGroup, Saver::Nobody, true},
        // The owner decides, never the group: another user's file of the
        // saver's own group, and the saver's own file of another group.
        {"another user's file of the user's group", 01777, 0, 0, kOtherUser, kNogroup, Saver::Nobody, false},
        {"the user's own file of another group", 01777, 0, 0, kNobody, kOtherGroup, Saver::Nobody, true},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string folderName = "x" + std::to_string(++number);
        Folder(PathOf(folderName), c.folderOwner, c.folderGroup);
        Put(folderName + "/plan.png", c.fileOwner, c.fileGroup, 0666);
        ASSERT_EQ(::chmod(PathOf(folderName).c_str(), c.folderMode), 0);
        const fs::path target = PathOf(folderName + "/plan.png");
        const FileState before = StateOf(target);

        const int status = SaveAs(c.saver, target, Sample());
        const FileState after = StateOf(target);
        if (c.saved)
        {
            EXPECT_EQ(status, kSaved);
            EXPECT_EQ(after.contents, TextOf(Sample()));
            EXPECT_TRUE(after.SameAttributes(before)) << "before: " << before << "\nafter:  " << after;
        }
        else
        {
            EXPECT_EQ(status, RefusedWith(Problem::OtherUsersFile));
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(Entries(PathOf(folderName)), std::vector<std::string>{"plan.png"});
        EXPECT_EQ(FilesIn(state_), std::vector<std::string>{}) << "a backup was left behind";
    }
}

// A second name that another user gave a private file in a shared folder is
// no way into that file: a file with other names is left alone there, even
// the user's own, even one that root could write.
TEST_F(SafeSave, AFileWithOtherNamesInASharedFolderIsLeftAlone)
{
    struct Case
    {
        const char* label;
        mode_t folderMode;
        bool folderOfTheUsersGroup;
        Saver saver;
    };
    const Case cases[] = {
        {"world-writable", 01777, false, Saver::Nobody},
        {"world-writable, saved by the folder's owner", 01777, false, Saver::Runner},
        {"group-writable", 01770, true, Saver::Nobody},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string n = std::to_string(++number);
        // The file and its private folder belong to the one who saves.
        const uid_t owner = c.saver == Saver::Nobody ? kNobody : ::geteuid();
        const gid_t group = c.saver == Saver::Nobody ? kNogroup : ::getegid();
        Put("prive" + n + "/secret.tri", owner, group, 0644);
        Folder(PathOf("prive" + n), owner, group, 0700);
        const fs::path shared = PathOf("partage" + n);
        Folder(shared, ::geteuid(), c.folderOfTheUsersGroup ? kNogroup : ::getegid());
        fs::create_hard_link(PathOf("prive" + n + "/secret.tri"), shared / "plan.png");
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const FileState before = StateOf(shared / "plan.png");

        EXPECT_EQ(SaveAs(c.saver, shared / "plan.png", Sample()), RefusedWith(Problem::SharedHardLink));
        EXPECT_EQ(StateOf(PathOf("prive" + n + "/secret.tri")), before);
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"plan.png"});
    }
}

// The kernel's rule against planted links holds at every folder of the path,
// not only at its last name, for reading as for saving: in a sticky folder
// that others may write, world or group, a link to a folder is followed only
// when the user or the folder's owner made it. The owners are compared,
// never the groups.
TEST_F(SafeSave, LinksPlantedInTheFoldersOfThePathAreNotFollowed)
{
    SKIP_UNLESS_ROOT("the links and folders belong to other users");
    struct Case
    {
        const char* label;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t linkOwner;
        gid_t linkGroup;
        Saver saver;
        gid_t saverGroup;
        bool followed;
        mode_t folderMode = 01777;
    };
    const Case cases[] = {
        {"another user's link", 0, 0, kOtherUser, kOtherGroup, Saver::Nobody, kNogroup, false},
        {"another user's link, saved by root", 0, 0, kOtherUser, kOtherGroup, Saver::Runner, 0, false},
        {"the user's own link", 0, 0, kNobody, kNogroup, Saver::Nobody, kNogroup, true},
        {"the folder owner's link", kOtherUser, kOtherGroup, kOtherUser, kOtherGroup, Saver::Nobody, kNogroup, true},
        // The link's group is the folder's and the user's: only its owner
        // tells that someone else made it.
        {"another user's link of the folder's and the user's group", 0, kOtherGroup, kOtherUser, kOtherGroup,
         Saver::Nobody, kOtherGroup, false},
        // A team's folder: the group may write it, the others may not even
        // enter it; a member planted the link.
        {"a team member's link in the team's folder", 0, kOtherGroup, kOtherUser, kOtherGroup, Saver::Nobody,
         kOtherGroup, false, 01770},
        {"a team member's link in the team's setgid folder", 0, kOtherGroup, kOtherUser, kOtherGroup, Saver::Nobody,
         kOtherGroup, false, 03770},
        {"the user's own link in the team's folder", 0, kOtherGroup, kNobody, kOtherGroup, Saver::Nobody, kOtherGroup,
         true, 01770},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string n = std::to_string(++number);
        const fs::path shared = PathOf("partage" + n);
        const fs::path victim = PathOf("victime" + n);
        Folder(victim, 0, 0, 0777);
        Folder(shared, c.folderOwner, c.folderGroup, c.folderMode);
        fs::create_symlink(victim, shared / "d");
        ASSERT_EQ(::lchown((shared / "d").c_str(), c.linkOwner, c.linkGroup), 0) << std::strerror(errno);

        const int status = SaveAs(c.saver, shared / "d/x.png", Sample(), c.saverGroup);
        ASSERT_NE(status, kCannotBecomeNobody) << "root could not become the user 65534";
        EXPECT_EQ(LoadAs(c.saver, shared / "d/x.png", c.saverGroup),
                  c.followed ? kSaved : RefusedWith(Problem::PlantedLink))
            << "read";
        if (c.followed)
        {
            EXPECT_EQ(status, kSaved);
            EXPECT_EQ(ReadFile(victim / "x.png"), TextOf(Sample()));
        }
        else
        {
            EXPECT_EQ(status, RefusedWith(Problem::PlantedLink));
            EXPECT_EQ(Entries(victim), std::vector<std::string>{});
        }
        EXPECT_TRUE(fs::is_symlink(shared / "d"));
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"d"});
    }
}

// A path may go through links to folders and to files, relative and
// absolute, one in a shared folder among them (the user's own): the file at
// the end is saved, a new one made where the links lead, and every link
// stays as it was.
TEST_F(SafeSave, APathThroughSeveralLinksIsSavedThrough)
{
    for (const char* folder : {"b", "d", "e", "vrai"})
        fs::create_directories(PathOf(folder));
    WriteFile(PathOf("vrai/dessin.tri"), kOld);
    fs::create_symlink("b", PathOf("a"));
    fs::create_symlink("../d", PathOf("b/c"));
    fs::create_symlink("../e/relais.tri", PathOf("d/lien.tri"));
    fs::create_symlink(PathOf("vrai/dessin.tri"), PathOf("e/relais.tri"));
    Folder(PathOf("partage"), ::geteuid(), ::getegid(), 01777);
    fs::create_symlink(PathOf("a"), PathOf("partage/raccourci"));
    std::map<std::string, fs::path> links;
    for (const char* link : {"a", "b/c", "d/lien.tri", "e/relais.tri", "partage/raccourci"})
        links[link] = fs::read_symlink(PathOf(link));
    auto entries = Entries(dir_);

    std::size_t size = 10;
    for (const char* path : {"a/c/lien.tri", "partage/raccourci/c/lien.tri"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(StatusOf(drawingfile::Save(PathOf(path).string(), Sample(++size))), kSaved);
        EXPECT_EQ(ReadFile(PathOf("vrai/dessin.tri")), TextOf(Sample(size)));
    }
    EXPECT_EQ(StatusOf(drawingfile::Save(PathOf("partage/raccourci/c/neuf.tri").string(), Sample())), kSaved);
    EXPECT_EQ(ReadFile(PathOf("d/neuf.tri")), TextOf(Sample()));

    entries.push_back("d/neuf.tri");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(dir_), entries);
    for (const auto& [link, target] : links)
        EXPECT_EQ(fs::read_symlink(PathOf(link)), target) << link;
}

// Each refusal that the path or the user's rights decide names its reason,
// and nothing is made or changed. (Those about shared folders, FIFOs, full
// disks and rights over the file itself have tests of their own.)
TEST_F(SafeSave, ARefusalSaysWhy)
{
    Folder(PathOf("ferme"), kNobody, kNogroup, 0555);
    Put("sans_recherche/dessin.tri", kNobody, kNogroup, 0644);
    Folder(PathOf("sans_recherche"), kNobody, kNogroup, 0666);
    const std::string tooLong(256, 'n');
    fs::create_directories(PathOf("lecture"));
    if (runner::IsRoot())
    {
        ASSERT_EQ(::mount("tmpfs", PathOf("lecture").c_str(), "tmpfs", MS_RDONLY, "size=8k,mode=0777"), 0)
            << std::strerror(errno);
        mounted_.push_back(PathOf("lecture").string());
    }
    struct Case
    {
        const char* label;
        std::string path;
        bool asNobody;
        Problem problem;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a new file in a folder that the user may not write", "ferme/neuf.tri", true, Problem::NoRightInFolder},
        {"a file in a folder that the user may not search", "sans_recherche/dessin.tri", true,
         Problem::NoRightInFolder},
        {"a name of 256 bytes", tooLong, false, Problem::NameTooLong},
        {"a folder's name of 256 bytes", tooLong + "/dessin.tri", false, Problem::NameTooLong},
        {"a file system mounted read-only", "lecture/neuf.tri", false, Problem::ReadOnlyFileSystem, true},
    };
    std::string needRoot;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && !runner::IsRoot())
        {
            needRoot += needRoot.empty() ? c.label : std::string(", ") + c.label;
            continue;
        }
        const int status = SaveInChild(PathOf(c.path), Sample(), {c.asNobody});
        ASSERT_NE(status, kCannotBecomeNobody) << "root could not become the user 65534";
        EXPECT_EQ(status, RefusedWith(c.problem));
    }
    // Opened again, so that an ordinary runner can list them.
    ASSERT_EQ(::chmod(PathOf("sans_recherche").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(PathOf("ferme").c_str(), 0755), 0);
    EXPECT_EQ(Entries(dir_),
              (std::vector<std::string>{"ferme", "lecture", "sans_recherche", "sans_recherche/dessin.tri"}));
    EXPECT_EQ(ReadFile(PathOf("sans_recherche/dessin.tri")), kOld);
    if (!needRoot.empty())
        GTEST_SKIP() << "needs root: " << needRoot;
}

// A folder of the path that the user may not search refuses the save and
// the read for want of a right, with the system's own errno kept for
// whoever helps the user.
TEST_F(SafeSave, ARefusalForWantOfARightKeepsTheErrno)
{
    Put("ferme/dessin.tri", kNobody, kNogroup, 0644);
    Folder(PathOf("ferme"), kNobody, kNogroup, 0666);
    const std::string path = PathOf("ferme/dessin.tri").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (!runner::BecomeOrdinaryUser())
            ::_exit(kCannotBecomeNobody);
        const safefile::Result written = safefile::Replace(path, "x");
        safefile::UniqueFd fd;
        struct stat status{};
        const safefile::Result read = safefile::OpenForReading(path, fd, status);
        ::_exit((written == Problem::NoRightInFolder && written.GetError() == EACCES ? 0 : 1) |
                (read == Problem::NoRightToRead && read.GetError() == EACCES ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(PathOf("ferme").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save's errno was lost, 2: the read's";
    EXPECT_EQ(ReadFile(path), kOld);
}

// A picture is never written over the drawing that it shows, whatever name
// leads to it: Replace refuses the file that `notThis` names before anything
// changes, and writes any other file as usual.
TEST_F(SafeSave, TheFileToSpareIsRefusedByAnyName)
{
    Put("dessin.tri", FileOwner(), FileGroup(), 0644);
    fs::create_hard_link(PathOf("dessin.tri"), PathOf("autre_nom.png"));
    fs::create_symlink("dessin.tri", PathOf("lien.png"));
    Put("autre.png", FileOwner(), FileGroup(), 0644);
    struct stat status{};
    ASSERT_EQ(::stat(PathOf("dessin.tri").c_str(), &status), 0);
    const safefile::FileId drawing = safefile::FileId::Of(status);
    const FileState before = StateOf(PathOf("dessin.tri"));

    for (const char* name : {"dessin.tri", "autre_nom.png", "lien.png"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StatusOf(safefile::Replace(PathOf(name).string(), "image", &drawing)),
                  RefusedWith(Problem::SameAsSource));
        EXPECT_EQ(StateOf(PathOf("dessin.tri")), before);
    }
    for (const char* name : {"autre.png", "neuf.png"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StatusOf(safefile::Replace(PathOf(name).string(), "image", &drawing)), kSaved);
        EXPECT_EQ(ReadFile(PathOf(name)), "image");
    }
    EXPECT_EQ(Entries(dir_),
              (std::vector<std::string>{"autre.png", "autre_nom.png", "dessin.tri", "lien.png", "neuf.png"}));
}

} // namespace
