// A save or an export stopped at any point, or disturbed at any call. Each run
// is killed (SIGKILL) just before one of its file-system calls, the first,
// then the second, and so on, as a crash or a power cut would stop it there;
// whatever the point, the file it writes holds its old bytes or its new ones,
// never a mixture, or, rewritten in place, has its old bytes in a backup; a
// backup left by an earlier crash is never touched, and no file left behind
// lets in anyone whom the file's ACL shuts out. The same runs recorded call by
// call show the flushes that make this hold on a real disk, in their order.
// A signal that ends a program, sent before any of its calls, still ends it,
// and leaves no temporary file; a file-size limit, a write cut short and a
// read error are handled as what they are.
//
// The programs run are the save helper and kavoru-export, both without the
// sanitizers, with the shim preloaded that counts, kills and records.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "posixacl.h"
#include "shimrun.h"
#include "runner.h"
#include "scratchfolder.h"

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using shimrun::Ending;
using shimrun::Launch;
using shimrun::RunWithShim;

const char kDrawing[] = "1\n20 120 60 \n\nrouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n";
// Longer than anything written over it, so that a file cut short or
// written only in part shows.
const std::string kOldBytes = "ancien contenu, qui doit survivre\n" + std::string(100000, '#');
// A backup that an earlier crash left beside the file, still to be recovered.
const std::string kEarlierBackup = "sauvegarde laissée par un arrêt précédent\n";
constexpr int kMostCalls = 400; // far more than one write of a file makes
const char kAclName[] = "system.posix_acl_access";

// -------------------------------------------------------------- the writers

// The two programs that write files, and how each is started.
struct Writer
{
    const char* label;
    const char* program; // as built
    std::string target;  // the file's name in the folder
    bool armsItself;     // the save helper starts counting once its drawing is read
    int cannotLoad;      // its exit status when the drawing cannot be read
};

const Writer kSave{"Save", KAVORU_SAVECHILD, "dessin.tri", true, 65};
const Writer kExport{"Export", KAVORU_EXPORT_PROGRAM, "image.png", false, 1};

// What is written over, and how the writer must go about it.
enum class Kind
{
    NewFile,         // nothing there yet
    Replaced,        // a file of one name: replaced by a rename
    InPlace,         // a file of two names: rewritten in place, after a backup "NAME~"
    BackupNameTaken, // the same, with "NAME~" left by an earlier crash
    ClosedFolder,    // a file in a folder that its user may not write: backup in the state folder
};

const char* KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::NewFile:
        return "NewFile";
    case Kind::Replaced:
        return "Replaced";
    case Kind::InPlace:
        return "InPlace";
    case Kind::BackupNameTaken:
        return "BackupNameTaken";
    case Kind::ClosedFolder:
        return "ClosedFolder";
    }
    return "?";
}

bool RewrittenInPlace(Kind kind)
{
    return kind == Kind::InPlace || kind == Kind::BackupNameTaken || kind == Kind::ClosedFolder;
}

bool HardLinked(Kind kind)
{
    return kind == Kind::InPlace || kind == Kind::BackupNameTaken;
}

// The names that a backup of the file `name` may take.
std::vector<std::string> BackupNames(const std::string& name)
{
    std::vector<std::string> names{name + '~'};
    for (int number = 1; number <= 9; ++number)
        names.push_back(name + ".~" + std::to_string(number) + '~');
    return names;
}

// A file's owner, group, mode and access ACL.
struct Attributes
{
    uid_t user = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string acl; // the xattr's bytes; empty without one

    bool operator==(const Attributes& other) const
    {
        return user == other.user && group == other.group && mode == other.mode && acl == other.acl;
    }

    // An ACL entry that names a user or a group lets someone in.
    bool NamesSomeone() const
    {
        constexpr std::uint16_t kNamedUser = 0x02, kNamedGroup = 0x08;
        for (std::size_t at = 4; at + 8 <= acl.size(); at += 8)
        {
            std::uint16_t tag = 0;
            std::memcpy(&tag, &acl[at], 2);
            if (tag == kNamedUser || tag == kNamedGroup)
                return true;
        }
        return false;
    }
    // Readable by its owner alone.
    bool Private() const { return (mode & 077) == 0 && !NamesSomeone(); }

    std::string Describe() const
    {
        std::ostringstream text;
        text << "owner " << user << ", group " << group << ", mode 0" << std::oct << (mode & 07777) << std::dec
             << (acl.empty() ? ", no ACL" : NamesSomeone() ? ", an ACL naming someone" : ", an ACL naming no one");
        return text.str();
    }
};

Attributes AttributesOf(const fs::path& path)
{
    Attributes attributes;
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0)
        return attributes;
    attributes.user = status.st_uid;
    attributes.group = status.st_gid;
    attributes.mode = status.st_mode & 07777;
    char value[1024];
    const ssize_t size = ::lgetxattr(path.c_str(), kAclName, value, sizeof value);
    if (size > 0)
        attributes.acl.assign(value, static_cast<std::size_t>(size));
    return attributes;
}

// An ACL that lets the owner and the user 1000 read and write, and shuts out
// the file's group and everyone else: on a file of mode 0660, a copy given
// the mode without the ACL would let the group in.
std::string AclShuttingOutTheGroup()
{
    using namespace posixacl;
    return Encode({{kOwner, 6}, {kNamedUser, 6, 1000}, {kOwningGroup, 0}, {kMask, 6}, {kOthers, 0}});
}

// A scratch folder where the writers run: the folder they write in, the
// state folder given to them for backups, and, under root, copies of the
// programs that the user 65534 may run.
class Site
{
public:
    explicit Site(const std::string& prefix) : scratch_(prefix), root_(fs::canonical(scratch_.Path()))
    {
        if (runner::IsRoot())
        {
            // The user 65534 must reach the folders and run the programs.
            fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
            const fs::path bin = root_ / "bin";
            fs::create_directory(bin);
            for (const char* built : {KAVORU_SAVECHILD, KAVORU_EXPORT_PROGRAM, KAVORU_FAILSHIM})
                fs::copy_file(built, bin / fs::path(built).filename());
        }
    }
    ~Site() { Open(); }
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    fs::path Folder() const { return root_ / "dossier"; }
    fs::path Source() const { return Folder() / "source.tri"; }
    fs::path Target(const Writer& writer) const { return Folder() / writer.target; }
    fs::path State() const { return root_ / "etat"; }
    fs::path Backups() const { return State() / "kavoru"; }
    fs::path TraceFile() const { return root_ / "trace"; }

    // Under root, a closed folder is the user 65534's, who runs the writer.
    uid_t UserFor(Kind kind) const { return kind == Kind::ClosedFolder ? runner::OrdinaryUser() : ::geteuid(); }

    // Sets the folders up afresh for a run: the drawing to write, and what
    // the target is before it.
    void Prepare(const Writer& writer, Kind kind, const std::string& drawing = kDrawing)
    {
        Open();
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
        fs::remove_all(State(), ignored);
        fs::create_directories(Folder());
        fs::create_directories(State());
        ASSERT_TRUE(WriteFile(Source(), drawing));
        const uid_t user = UserFor(kind);
        Own(State(), user, 0700);
        if (kind == Kind::NewFile)
            return;
        const fs::path target = Target(writer);
        ASSERT_TRUE(WriteFile(target, kOldBytes));
        Own(target, user, 0660);
        const std::string acl = AclShuttingOutTheGroup();
        ASSERT_EQ(::setxattr(target.c_str(), kAclName, acl.data(), acl.size(), 0), 0)
            << "the scratch folder must take ACLs: " << std::strerror(errno);
        if (HardLinked(kind))
            fs::create_hard_link(target, Folder() / "autre-nom");
        if (kind == Kind::BackupNameTaken)
        {
            ASSERT_TRUE(WriteFile(target.string() + '~', kEarlierBackup));
            Own(target.string() + '~', user, 0600);
        }
        if (kind == Kind::ClosedFolder)
            Own(Folder(), user, 0555);
    }

    // The program as the user of this kind may run it.
    std::string Program(const Writer& writer) const
    {
        return runner::IsRoot() ? (root_ / "bin" / fs::path(writer.program).filename()).string() : writer.program;
    }

    // A run of `writer` over its target in the folder prepared for `kind`,
    // with the shim's plan (none when empty).
    Launch LaunchOf(const Writer& writer, Kind kind, const std::string& plan) const
    {
        Launch launch;
        launch.arguments = {Program(writer), Source().string(), Target(writer).string()};
        if (!plan.empty())
            launch.settings.push_back("KAVORU_FAIL=" + plan);
        if (!writer.armsItself)
            launch.settings.push_back("KAVORU_ARM_AT_START=1");
        launch.settings.push_back("XDG_STATE_HOME=" + State().string());
        launch.err = (root_ / "erreurs").string();
        if (runner::IsRoot())
            launch.shim = (root_ / "bin" / fs::path(KAVORU_FAILSHIM).filename()).string();
        if (UserFor(kind) != ::geteuid())
            launch.user = UserFor(kind);
        return launch;
    }

    // Adds a fresh trace of the run's calls to a launch.
    void Trace(Launch& launch) const
    {
        std::error_code ignored;
        fs::remove(TraceFile(), ignored);
        WriteFile(TraceFile(), "");
        if (launch.user != 0)
        {
            EXPECT_EQ(::chown(TraceFile().c_str(), launch.user, launch.user), 0);
        }
        launch.settings.push_back("KAVORU_TRACE=" + TraceFile().string());
    }

    // Every file and folder of the writer's folder and of the state folder,
    // by path; but the backups' folder itself, which is the user's own to
    // keep once made.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const fs::path& top : {Folder(), State()})
        {
            for (const auto& entry : fs::recursive_directory_iterator(top))
            {
                if (entry.path() != Backups())
                    names.push_back(entry.path().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The bytes that a complete run writes.
    std::string NewBytes(const Writer& writer, Kind kind = Kind::NewFile)
    {
        Prepare(writer, kind);
        const Ending ending = RunWithShim(LaunchOf(writer, kind, ""));
        EXPECT_TRUE(ending.ExitedWith(0)) << writer.label << " failed without any fault: " << ending.Describe();
        return ReadFile(Target(writer));
    }

private:
    // A closed folder is opened again to be emptied.
    void Open() const
    {
        std::error_code ignored;
        if (fs::exists(Folder(), ignored))
            ::chmod(Folder().c_str(), 0755);
    }

    static void Own(const fs::path& path, uid_t user, mode_t mode)
    {
        if (runner::IsRoot())
        {
            ASSERT_EQ(::chown(path.c_str(), user, user), 0) << path << ": " << std::strerror(errno);
        }
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
    }

    ScratchFolder scratch_;
    fs::path root_;
};

// ----------------------------------------------------------- after a crash

// What a run stopped anywhere may leave: the file with its old bytes or its
// new ones, or, rewritten in place, with its old bytes in a backup; the
// file's attributes as they were; a backup left before, untouched; and no
// file that lets in anyone whom the file shuts out. `before` holds the
// file's attributes, or, for a new file, those that it takes once saved.
void ExpectNothingLost(const Site& site, const Writer& writer, Kind kind, const std::string& newBytes,
                       const Attributes& before)
{
    const fs::path target = site.Target(writer);
    const fs::path earlier = target.string() + '~';
    std::vector<fs::path> ours = {site.Source(), target, site.Folder() / "autre-nom"};
    if (kind == Kind::BackupNameTaken)
    {
        ours.push_back(earlier);
        EXPECT_EQ(ReadFile(earlier), kEarlierBackup) << "the backup left by an earlier crash was changed";
        EXPECT_EQ(AttributesOf(earlier).mode, 0600u) << "the backup left by an earlier crash was changed";
    }
    if (kind != Kind::NewFile)
    {
        const Attributes after = AttributesOf(target);
        EXPECT_EQ(after, before) << "the file is no longer what it was: " << after.Describe() << " instead of "
                                 << before.Describe();
    }
    if (HardLinked(kind))
    {
        EXPECT_EQ(ReadFile(site.Folder() / "autre-nom"), ReadFile(target)) << "the file's other name parted from it";
    }

    std::vector<fs::path> backups;
    for (const fs::path& folder : {site.Folder(), site.Backups()})
    {
        for (const std::string& name : BackupNames(writer.target))
        {
            if (folder / name != earlier || kind != Kind::BackupNameTaken)
                backups.push_back(folder / name);
        }
    }
    std::error_code ignored;
    for (const fs::path& folder : {site.Folder(), site.State()})
    {
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        {
            const Attributes left = AttributesOf(entry.path());
            if (entry.is_directory())
            {
                EXPECT_TRUE(entry.path() != site.Backups() || left.Private())
                    << "the backups' folder is open to others: " << left.Describe();
                continue;
            }
            if (std::find(ours.begin(), ours.end(), entry.path()) != ours.end())
                continue;
            EXPECT_TRUE(left.Private() || left == before)
                << entry.path() << " is left readable by someone whom the file shuts out: " << left.Describe()
                << ", the file " << before.Describe();
        }
    }

    if (kind == Kind::NewFile && !fs::exists(target))
        return;
    const std::string bytes = ReadFile(target);
    if (bytes == newBytes || (kind != Kind::NewFile && bytes == kOldBytes))
        return;
    ASSERT_TRUE(RewrittenInPlace(kind)) << "the file holds neither its old bytes nor its new ones: " << bytes.size()
                                        << " bytes, starting \"" << bytes.substr(0, 40) << '"';
    EXPECT_TRUE(std::any_of(backups.begin(), backups.end(),
                            [](const fs::path& backup) { return ReadFile(backup) == kOldBytes; }))
        << "the file holds neither its old bytes nor its new ones, and no backup holds its old bytes";
}

class Crash : public ::testing::TestWithParam<std::tuple<const Writer*, Kind>>
{
protected:
    Site site{"kavoru-crash"};
};

TEST_P(Crash, AtAnyCallLeavesTheOldFileOrTheNewOne)
{
    const auto [writer, kind] = GetParam();
    const std::string newBytes = site.NewBytes(*writer, kind);
    ASSERT_FALSE(newBytes.empty());
    if (kind != Kind::NewFile)
        site.Prepare(*writer, kind);
    const Attributes before = AttributesOf(site.Target(*writer));
    int crashes = 0;
    for (int call = 1;; ++call)
    {
        ASSERT_LE(call, kMostCalls) << "the run never ends";
        SCOPED_TRACE("killed before file-system call " + std::to_string(call));
        site.Prepare(*writer, kind);
        const Ending ending = RunWithShim(site.LaunchOf(*writer, kind, "kill:" + std::to_string(call) + ":9"));
        if (ending.exited)
        {
            // The run made fewer calls than that: it ended normally.
            EXPECT_EQ(ending.code, 0);
            EXPECT_EQ(ReadFile(site.Target(*writer)), newBytes);
            break;
        }
        ASSERT_EQ(ending.signal, SIGKILL) << ending.Describe();
        ++crashes;
        ExpectNothingLost(site, *writer, kind, newBytes, before);
        if (HasFailure())
            return;
    }
    EXPECT_GE(crashes, 4) << "too few calls were recorded to prove anything";
}

// ------------------------------------------------------------- call order

struct Call
{
    std::string name;
    int fd = -1;
    std::string path;
    std::string path2;
    int flags = 0;
    unsigned mode = 0;
    long result = 0;
};

std::vector<Call> ReadTrace(const fs::path& path)
{
    std::vector<Call> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        fields.resize(7);
        Call call;
        call.name = fields[0];
        call.fd = std::stoi(fields[1]);
        call.path = fields[2];
        call.path2 = fields[3];
        call.flags = std::stoi(fields[4], nullptr, 8);
        call.mode = static_cast<unsigned>(std::stoul(fields[5], nullptr, 8));
        call.result = std::stol(fields[6]);
        calls.push_back(call);
    }
    return calls;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::string ToOctal(unsigned value)
{
    std::ostringstream out;
    out << std::oct << value;
    return out.str();
}

// Checks the order of a run's calls, and says what is wrong in words.
class OrderCheck
{
public:
    explicit OrderCheck(std::vector<Call> calls) : calls_(std::move(calls)) {}

    std::size_t Size() const { return calls_.size(); }

    // First index in [from, to) of a successful call `name` on `fd`; -1 when none.
    int Find(const std::string& name, int fd, std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < std::min(to, calls_.size()); ++i)
        {
            if (calls_[i].name == name && calls_[i].fd == fd && calls_[i].result >= 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Whether a descriptor of `folder` is flushed in [from, to): the trace
    // gives the path that each descriptor leads to.
    bool FolderFlushed(const std::string& folder, std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < std::min(to, calls_.size()); ++i)
        {
            if (calls_[i].name == "fsync" && calls_[i].path == folder && calls_[i].result == 0)
                return true;
        }
        return false;
    }

    // No file is written while anyone but its owner may read it: a file
    // that it creates is created 0600, and given its mode or ACL once
    // written.
    void WrittenFilesArePrivate(std::vector<std::string>& problems) const
    {
        std::map<int, std::string> opened; // why each file that it created is not private, "" when it is
        for (const Call& call : calls_)
        {
            const int fd = call.name == "open" ? static_cast<int>(call.result) : call.fd;
            if (call.name == "open" && call.result >= 0)
            {
                if ((call.flags & O_CREAT) != 0)
                    opened[fd] = (call.mode & 077) != 0 ? "mode 0" + ToOctal(call.mode) : "";
                else
                    opened.erase(fd);
            }
            else if (call.name == "close")
                opened.erase(fd);
            else if (opened.count(fd) == 0)
                continue;
            else if (call.name == "fchmod" && call.result == 0)
                opened[fd] = (call.mode & 077) != 0 ? "mode 0" + ToOctal(call.mode) : "";
            else if (call.name == "fsetxattr" && call.path2 == kAclName && call.result == 0)
                opened[fd] = "an ACL";
            else if (call.name == "write" && call.result > 0 && !opened[fd].empty())
                problems.push_back(call.path + " is written with " + opened[fd]);
        }
    }

    // Index of the successful rename or link that puts a file at `to`; -1
    // when none.
    int Placement(const std::string& to) const
    {
        for (std::size_t i = 0; i < calls_.size(); ++i)
        {
            if ((calls_[i].name == "rename" || calls_[i].name == "link") && calls_[i].path2 == to &&
                calls_[i].result == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    int Unlink(const std::string& path) const
    {
        for (std::size_t i = 0; i < calls_.size(); ++i)
        {
            if (calls_[i].name == "unlink" && calls_[i].path == path && calls_[i].result == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The descriptor of the target opened for writing in place.
    int TargetFd(const std::string& target) const
    {
        for (const Call& call : calls_)
        {
            if (call.name == "open" && call.path == target && (call.flags & O_ACCMODE) != O_RDONLY &&
                (call.flags & O_PATH) == 0 && call.result >= 0)
                return static_cast<int>(call.result);
        }
        return -1;
    }

    // Every call that changes, or opens to change, the file at `path`.
    std::vector<std::string> Touching(const std::string& path) const
    {
        std::vector<std::string> found;
        for (const Call& call : calls_)
        {
            const bool changes = call.name == "rename" || call.name == "link" || call.name == "unlink" ||
                                 (call.name == "open" && (call.flags & O_PATH) == 0 &&
                                  (call.flags & (O_ACCMODE | O_CREAT | O_TRUNC)) != O_RDONLY);
            if (changes && call.result >= 0 && (call.path == path || call.path2 == path))
                found.push_back(call.name + ' ' + call.path + ' ' + call.path2);
        }
        return found;
    }

    // A file put in place at `placement` was flushed after its last write,
    // and its folder after the placement, before `deadline` (the index by
    // which it must be on disk).
    void PlacementIsDurable(std::size_t placement, std::size_t deadline, std::vector<std::string>& problems) const
    {
        const Call& call = calls_[placement];
        int opened = -1;
        for (std::size_t i = placement; i-- > 0;)
        {
            if (calls_[i].name == "open" && calls_[i].path == call.path && calls_[i].result >= 0)
            {
                opened = static_cast<int>(i);
                break;
            }
        }
        if (opened < 0)
        {
            problems.push_back(call.path + " is put in place but was never opened");
            return;
        }
        const int fd = static_cast<int>(calls_[opened].result);
        int lastWrite = opened;
        for (int i = opened; i < static_cast<int>(placement); ++i)
        {
            if (calls_[i].name == "write" && calls_[i].fd == fd)
                lastWrite = i;
        }
        if (Find("fsync", fd, lastWrite, placement) < 0)
            problems.push_back(call.path + " is put in place as " + call.path2 +
                               " without a flush after its last write");
        if (!FolderFlushed(FolderOf(call.path2), placement + 1, deadline))
            problems.push_back("the folder " + FolderOf(call.path2) + " is not flushed after " + call.path2 +
                               " is put in place, in time");
    }

    std::string Listing() const
    {
        std::string text;
        for (const Call& call : calls_)
            text += call.name + ' ' + std::to_string(call.fd) + ' ' + call.path + ' ' + call.path2 + " -> " +
                    std::to_string(call.result) + '\n';
        return text;
    }

private:
    std::vector<Call> calls_;
};

// Where the backup of a file rewritten in place is expected.
std::string ExpectedBackup(const Site& site, const Writer& writer, Kind kind)
{
    switch (kind)
    {
    case Kind::BackupNameTaken:
        return (site.Folder() / (writer.target + ".~1~")).string();
    case Kind::ClosedFolder:
        return (site.Backups() / (writer.target + '~')).string();
    default:
        return site.Target(writer).string() + '~';
    }
}

std::vector<std::string> OrderProblems(const OrderCheck& check, const Site& site, const Writer& writer, Kind kind)
{
    const std::string target = site.Target(writer).string();
    std::vector<std::string> problems;
    check.WrittenFilesArePrivate(problems);
    if (!RewrittenInPlace(kind))
    {
        const int placement = check.Placement(target);
        if (placement < 0)
            problems.push_back("nothing is renamed to " + target);
        else
            check.PlacementIsDurable(static_cast<std::size_t>(placement), check.Size(), problems);
        return problems;
    }
    if (kind == Kind::BackupNameTaken)
    {
        for (const std::string& call : check.Touching(target + '~'))
            problems.push_back("the backup left by an earlier crash is touched: " + call);
    }
    // In place: the backup is on disk before the first byte of the file
    // changes, and the file's new bytes are on disk before the backup goes,
    // whose removal is flushed in turn.
    const std::string backupPath = ExpectedBackup(site, writer, kind);
    const int backup = check.Placement(backupPath);
    const int fd = check.TargetFd(target);
    if (backup < 0 || fd < 0)
    {
        problems.push_back(backup < 0 ? "no backup is put at " + backupPath : "the file is never opened for writing");
        return problems;
    }
    const int firstWrite = check.Find("write", fd, 0, check.Size());
    if (firstWrite < backup)
        problems.push_back("the file is written before its backup is in place");
    else
        check.PlacementIsDurable(static_cast<std::size_t>(backup), static_cast<std::size_t>(firstWrite), problems);
    const int removed = check.Unlink(backupPath);
    if (removed < 0)
    {
        problems.push_back("the backup is never removed");
        return problems;
    }
    if (check.Find("fsync", fd, static_cast<std::size_t>(firstWrite), static_cast<std::size_t>(removed)) < 0)
        problems.push_back("the backup is removed before the file's new bytes are flushed");
    if (!check.FolderFlushed(FolderOf(backupPath), static_cast<std::size_t>(removed) + 1, check.Size()))
        problems.push_back("the backup's removal is not flushed: no flush of " + FolderOf(backupPath) + " after it");
    return problems;
}

TEST_P(Crash, FlushesComeInTheirOrder)
{
    const auto [writer, kind] = GetParam();
    site.Prepare(*writer, kind);
    Launch launch = site.LaunchOf(*writer, kind, "");
    site.Trace(launch);
    const Ending ending = RunWithShim(launch);
    ASSERT_TRUE(ending.ExitedWith(0)) << ending.Describe();
    const OrderCheck check(ReadTrace(site.TraceFile()));
    const std::vector<std::string> problems = OrderProblems(check, site, *writer, kind);
    std::string listing;
    for (const std::string& problem : problems)
        listing += "  " + problem + '\n';
    EXPECT_TRUE(problems.empty()) << listing << "the calls:\n" << check.Listing();
}

std::string WriterAndKind(const std::tuple<const Writer*, Kind>& param)
{
    return std::string(std::get<0>(param)->label) + KindName(std::get<1>(param));
}

INSTANTIATE_TEST_SUITE_P(SaveAndExport, Crash,
                         ::testing::Combine(::testing::Values(&kSave, &kExport),
                                            ::testing::Values(Kind::NewFile, Kind::Replaced, Kind::InPlace,
                                                              Kind::BackupNameTaken, Kind::ClosedFolder)),
                         [](const auto& info) { return WriterAndKind(info.param); });

// ------------------------------------------------------------------ signals

// How many file-system calls a complete run makes, from its trace.
int CallsOfARun(Site& site, const Writer& writer, Kind kind)
{
    site.Prepare(writer, kind);
    Launch launch = site.LaunchOf(writer, kind, "");
    site.Trace(launch);
    const Ending ending = RunWithShim(launch);
    EXPECT_TRUE(ending.ExitedWith(0)) << writer.label << " failed without any fault: " << ending.Describe();
    return static_cast<int>(ReadTrace(site.TraceFile()).size());
}

// Everything but the target, which may change.
std::vector<std::string> AllBut(std::vector<std::string> entries, const fs::path& target)
{
    entries.erase(std::remove(entries.begin(), entries.end(), target.string()), entries.end());
    return entries;
}

class Signals : public ::testing::TestWithParam<std::tuple<const Writer*, Kind>>
{
protected:
    Site site{"kavoru-signal"};
};

// A signal that ends a program, sent before any of its file-system calls,
// ends it: held while the file is replaced, then delivered. The file is old
// or new, never half written, and no temporary file or backup is left.
TEST_P(Signals, EndTheProgramAndLeaveNothingBehind)
{
    const auto [writer, kind] = GetParam();
    const std::string newBytes = site.NewBytes(*writer, kind);
    const int calls = CallsOfARun(site, *writer, kind);
    ASSERT_GE(calls, 4) << "too few calls were recorded to prove anything";
    site.Prepare(*writer, kind);
    const std::vector<std::string> entries = AllBut(site.Entries(), site.Target(*writer));
    for (int call = 1; call <= calls; ++call)
    {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU})
        {
            SCOPED_TRACE(std::string("SIG") + ::sigabbrev_np(signal) + " sent before file-system call " +
                         std::to_string(call) + " of " + std::to_string(calls));
            site.Prepare(*writer, kind);
            const std::string plan = "kill:" + std::to_string(call) + ":" + std::to_string(signal);
            const Ending ending = RunWithShim(site.LaunchOf(*writer, kind, plan));
            EXPECT_TRUE(!ending.exited && ending.signal == signal)
                << "the program was not ended by the signal: it " << ending.Describe();
            const std::string bytes = ReadFile(site.Target(*writer));
            if (kind != Kind::NewFile || fs::exists(site.Target(*writer)))
            {
                EXPECT_TRUE(bytes == newBytes || (kind != Kind::NewFile && bytes == kOldBytes))
                    << "the file holds neither its old bytes nor its new ones: " << bytes.size() << " bytes";
            }
            if (HardLinked(kind))
            {
                EXPECT_EQ(ReadFile(site.Folder() / "autre-nom"), bytes) << "the file's other name parted from it";
            }
            EXPECT_EQ(AllBut(site.Entries(), site.Target(*writer)), entries) << "a file was left behind";
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SaveAndExport, Signals,
                         ::testing::Combine(::testing::Values(&kSave, &kExport),
                                            ::testing::Values(Kind::NewFile, Kind::Replaced, Kind::InPlace)),
                         [](const auto& info) { return WriterAndKind(info.param); });

// A signal that the program handles itself does not end it, so it is not
// held: sent at any call of a save, it reaches the program's own handler at
// once, with the siginfo that the sender gave, and the save goes on.
TEST(SignalHandlers, OfTheProgramAreLeftInPlace)
{
    Site site("kavoru-gestionnaire");
    const int calls = CallsOfARun(site, kSave, Kind::Replaced);
    ASSERT_GE(calls, 4) << "too few calls were recorded to prove anything";
    const std::string newBytes = site.NewBytes(kSave, Kind::Replaced);
    for (int call = 1; call <= calls; ++call)
    {
        SCOPED_TRACE("SIGUSR1 sent before file-system call " + std::to_string(call));
        site.Prepare(kSave, Kind::Replaced);
        Launch launch = site.LaunchOf(kSave, Kind::Replaced, "kill:" + std::to_string(call) + ":" +
                                                                 std::to_string(SIGUSR1));
        launch.arguments.insert(launch.arguments.begin() + 1, "--handler");
        const Ending ending = RunWithShim(launch);
        EXPECT_TRUE(ending.ExitedWith(0)) << "70: the handler never ran, 71: it ran after the save or without "
                                             "its siginfo; it "
                                          << ending.Describe();
        EXPECT_EQ(ReadFile(site.Target(kSave)), newBytes);
        if (HasFailure())
            return;
    }
}

// ------------------------------------------------- limits, short writes, reads

// Past a file-size limit the write fails, as a full disk would make it: the
// program says so with its ordinary failure status instead of dying by
// SIGXFSZ, and the old file stays, with nothing left beside it.
TEST(FileSizeLimit, IsAnOrdinaryFailure)
{
    Site site("kavoru-limit");
    for (const Writer* writer : {&kSave, &kExport})
    {
        const std::string newBytes = site.NewBytes(*writer);
        for (const Kind kind : {Kind::NewFile, Kind::Replaced, Kind::InPlace})
        {
            SCOPED_TRACE(std::string(writer->label) + ", " + KindName(kind));
            site.Prepare(*writer, kind);
            const std::vector<std::string> entries = site.Entries();
            const std::string before = ReadFile(site.Target(*writer));
            Launch launch = site.LaunchOf(*writer, kind, "");
            launch.fileSize = newBytes.size() / 2;
            const Ending ending = RunWithShim(launch);
            EXPECT_TRUE(ending.ExitedWith(1)) << "it " << ending.Describe();
            EXPECT_EQ(ReadFile(site.Target(*writer)), before) << "the old file was changed";
            EXPECT_EQ(site.Entries(), entries) << "a file was left behind, or the file removed";
        }
    }
}

// A file that another program makes at the name while the new file is being
// written is not replaced blind: it is taken for an existing file, whose
// owner, group and mode the new bytes keep. A plain rename would give the
// new file the umask's mode; the planted file's 0604 is no umask's.
TEST(AFileThatAppearsMeanwhile, IsTakenForAnExistingOne)
{
    Site site("kavoru-plant");
    const mode_t oldUmask = ::umask(022);
    for (const Writer* writer : {&kSave, &kExport})
    {
        SCOPED_TRACE(writer->label);
        const std::string newBytes = site.NewBytes(*writer);
        site.Prepare(*writer, Kind::NewFile);
        const fs::path target = site.Target(*writer);
        std::vector<std::string> expected = site.Entries();
        expected.push_back(target.string());
        std::sort(expected.begin(), expected.end());
        Launch launch = site.LaunchOf(*writer, Kind::NewFile, "plant:1:" + std::to_string(0604));
        launch.settings.push_back("KAVORU_PLANT=" + target.string());
        const Ending ending = RunWithShim(launch);
        // The save helper adds 2 when the shim did what it was told.
        EXPECT_TRUE(ending.ExitedWith(writer == &kSave ? 2 : 0)) << "it " << ending.Describe();
        EXPECT_EQ(ReadFile(target), newBytes);
        struct stat status{};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0604u) << "the file that appeared was replaced blind, mode 0"
                                                 << std::oct << (status.st_mode & 07777);
        std::vector<std::string> after = site.Entries();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected) << "a file was left behind";
    }
    ::umask(oldUmask);
}

// The indices, among a run's calls named `name`, of those on `path` (from 1,
// as the shim counts them).
std::vector<int> CallsOn(const std::vector<Call>& calls, const std::string& name, const std::string& path)
{
    std::vector<int> found;
    int seen = 0;
    for (const Call& call : calls)
    {
        if (call.name != name)
            continue;
        ++seen;
        if (path.empty() || call.path == path)
            found.push_back(seen);
    }
    return found;
}

// A write that writes only part of what it was given (a pipe, a signal)
// is taken up where it stopped: whichever write is cut short, the file, or
// the standard output, holds exactly the bytes that a run with whole writes
// gives.
TEST(ShortWrites, AreTakenUpWhereTheyStopped)
{
    constexpr int kCutTo = 7; // bytes that the cut write writes
    struct Case
    {
        const Writer* writer;
        Kind kind;
        bool toStandardOutput;
    };
    const Case cases[] = {
        {&kSave, Kind::NewFile, false},   {&kSave, Kind::Replaced, false},   {&kSave, Kind::InPlace, false},
        {&kExport, Kind::NewFile, false}, {&kExport, Kind::InPlace, false}, {&kExport, Kind::NewFile, true},
    };
    Site site("kavoru-short");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.writer->label) + ", " + KindName(c.kind) +
                     (c.toStandardOutput ? ", to standard output" : ""));
        const fs::path out = site.Folder().parent_path() / "sortie";
        const auto launchOf = [&](const std::string& plan) {
            Launch launch = site.LaunchOf(*c.writer, c.kind, plan);
            if (c.toStandardOutput)
            {
                launch.arguments.back() = "-";
                launch.out = out.string();
            }
            return launch;
        };
        const fs::path written = c.toStandardOutput ? out : site.Target(*c.writer);
        site.Prepare(*c.writer, c.kind);
        Launch traced = launchOf("");
        site.Trace(traced);
        ASSERT_TRUE(RunWithShim(traced).ExitedWith(0));
        const std::string whole = ReadFile(written);
        ASSERT_GT(whole.size(), static_cast<std::size_t>(kCutTo));
        const std::vector<Call> calls = ReadTrace(site.TraceFile());
        const int writes = static_cast<int>(CallsOn(calls, "write", "").size());
        ASSERT_GE(writes, 1);
        int cut = 0;
        for (int write = 1; write <= writes; ++write)
        {
            SCOPED_TRACE("write " + std::to_string(write) + " of " + std::to_string(writes) + " cut to " +
                         std::to_string(kCutTo) + " bytes");
            site.Prepare(*c.writer, c.kind);
            const std::vector<std::string> entries = AllBut(site.Entries(), site.Target(*c.writer));
            const Ending ending =
                RunWithShim(launchOf("shortwrite:" + std::to_string(write) + ":" + std::to_string(kCutTo)));
            // The save helper adds 2 to its status when the shim did cut a write.
            ASSERT_TRUE(ending.ExitedWith(0) || (c.writer == &kSave && ending.ExitedWith(2))) << ending.Describe();
            cut += ending.code == 2;
            EXPECT_EQ(ReadFile(written), whole) << "the bytes written are not those of a run with whole writes";
            if (!c.toStandardOutput)
            {
                EXPECT_EQ(AllBut(site.Entries(), site.Target(*c.writer)), entries) << "a file was left behind";
            }
        }
        if (c.writer == &kSave)
        {
            EXPECT_GE(cut, 1) << "no write was cut short";
        }
    }
}

// A drawing larger than the reader's buffer, so that it takes several reads,
// with white space where the format allows it: before the count and between
// values. The buffer's bounds (8192 bytes) fall inside numbers.
std::string LargeDrawing()
{
    const std::string head = "1\n20 ";
    std::string text = std::string(8192 - head.size() - 1, ' ') + head + "120 60 \n\nrouge\n";
    text += std::string(2 * 8192 - text.size() - 2, ' ') + "-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n";
    return text;
}

// A read of the drawing that fails is no end of the file: whichever read
// fails, the drawing is refused, and nothing is written.
TEST(ReadErrors, RefuseTheDrawing)
{
    constexpr int kEio = 5;
    Site site("kavoru-read");
    const std::string drawing = LargeDrawing();
    ASSERT_GT(drawing.size(), 2u * 8192);
    for (const Writer* writer : {&kSave, &kExport})
    {
        SCOPED_TRACE(writer->label);
        const auto launchOf = [&](const std::string& plan) {
            Launch launch = site.LaunchOf(*writer, Kind::NewFile, plan);
            if (writer->armsItself)
                launch.arguments.insert(launch.arguments.begin() + 1, "--arm-first");
            return launch;
        };
        site.Prepare(*writer, Kind::NewFile, drawing);
        Launch traced = launchOf("");
        site.Trace(traced);
        const Ending clean = RunWithShim(traced);
        ASSERT_TRUE(clean.ExitedWith(0)) << "the large drawing is not read without faults: it " << clean.Describe();
        const std::vector<int> reads = CallsOn(ReadTrace(site.TraceFile()), "read", site.Source().string());
        ASSERT_GE(reads.size(), 3u) << "the drawing is read in fewer reads than its size takes";
        for (const int read : reads)
        {
            SCOPED_TRACE("read " + std::to_string(read) + " fails with EIO");
            site.Prepare(*writer, Kind::NewFile, drawing);
            const std::vector<std::string> entries = site.Entries();
            const Ending ending = RunWithShim(launchOf("read:" + std::to_string(read) + ":" + std::to_string(kEio)));
            EXPECT_TRUE(ending.ExitedWith(writer->cannotLoad))
                << "the drawing is not refused: it " << ending.Describe();
            EXPECT_EQ(site.Entries(), entries) << "something was written";
            if (writer == &kExport)
            {
                EXPECT_EQ(ending.err, "Le fichier " + site.Source().string() +
                                          " n'a pas pu être lu en entier. Le disque a signalé une erreur de "
                                          "lecture.\n");
            }
        }
    }
}

// A read that fails for another reason than the disk's keeps its errno to
// the message: a network disk that has gone is said to be one.
TEST(ReadErrors, SayWhatTheSystemSaid)
{
    Site site("kavoru-lecture");
    site.Prepare(kExport, Kind::NewFile, LargeDrawing());
    Launch launch = site.LaunchOf(kExport, Kind::NewFile, "read:1:" + std::to_string(ESTALE));
    const Ending ending = RunWithShim(launch);
    EXPECT_TRUE(ending.ExitedWith(1)) << "it " << ending.Describe();
    EXPECT_EQ(ending.err, "Le fichier " + site.Source().string() +
                              " n'a pas pu être lu en entier. Le disque réseau qui le contient ne répond plus. "
                              "Vérifiez la connexion, puis réessayez.\n");
}

// --------------------------------------------------------- the kept copy

// The copy of a drawing not yet saved, which a window keeps in the state
// folder, is written as a save is: killed at any call, the copy there holds
// the drawing kept before or the new one, never half of either, and it is
// the only copy.
TEST(KeptCopy, AtAnyCallHoldsTheOldDrawingOrTheNewOne)
{
    const ScratchFolder scratch("kavoru-kept");
    const fs::path state = scratch / "state";
    const fs::path folder = state / "kavoru";
    const fs::path kept = folder / "garde-v1-20260101-000000-1.tri";
    const fs::path source = scratch / "nouveau.tri";
    ASSERT_TRUE(WriteFile(source, kDrawing));
    const std::string oldDrawing = "1\n50 50 200 \n\nancien\n0 0 10 0 0 10 \n1 2 3 \n2 \n\n";
    int crashes = 0;
    for (int call = 1;; ++call)
    {
        ASSERT_LE(call, kMostCalls) << "the run never ends";
        SCOPED_TRACE("killed before file-system call " + std::to_string(call));
        std::error_code ignored;
        fs::remove_all(state, ignored);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0700));
        ASSERT_TRUE(WriteFile(kept, oldDrawing));
        Launch launch;
        launch.arguments = {KAVORU_SAVECHILD, "--keep", source.string()};
        launch.settings = {"KAVORU_FAIL=kill:" + std::to_string(call) + ":9", "XDG_STATE_HOME=" + state.string()};
        const Ending ending = RunWithShim(launch);
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            if (entry.path().extension() == ".tri")
                copies.push_back(entry.path());
        }
        ASSERT_EQ(copies, std::vector<fs::path>{kept}) << "the kept copy is not the one taken back";
        const std::string bytes = ReadFile(kept);
        if (ending.exited)
        {
            EXPECT_EQ(ending.code, 0) << ending.Describe();
            EXPECT_EQ(bytes, kDrawing);
            break;
        }
        ASSERT_EQ(ending.signal, SIGKILL) << ending.Describe();
        ++crashes;
        ASSERT_TRUE(bytes == oldDrawing || bytes == kDrawing)
            << "the kept copy holds neither drawing: \"" << bytes.substr(0, 60) << '"';
    }
    EXPECT_GE(crashes, 4) << "too few calls were recorded to prove anything";
}

// The hidden temporary files in a folder.
std::vector<std::string> TemporariesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".kavoru-", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a file look untouched for an hour.
void Age(const fs::path& path)
{
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A process that holds a lock on a file, as a running Kavoru holds its
// temporary file, until it is killed (or its alarm ends it).
class LockHolder
{
public:
    explicit LockHolder(const fs::path& path) : pid_(::fork())
    {
        if (pid_ == 0)
        {
            ::alarm(30);
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        // Held once another open cannot take it.
        for (int i = 0; i < 500; ++i)
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            if (held)
                return;
            ::usleep(10000);
        }
    }
    ~LockHolder()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t pid_;
};

// A save killed mid-way leaves its hidden temporary file behind. The next
// save into the folder removes the user's own once no running Kavoru holds
// them and they have been left alone for a minute; it leaves one that a
// running Kavoru holds, one just made, another user's, and a file of the
// user's that merely looks like one.
TEST(Leftovers, TemporariesOfAKilledSaveAreRemovedByTheNextSave)
{
    Site site("kavoru-restes");
    std::vector<std::string> left;
    for (int call = 1; call <= kMostCalls && left.empty(); ++call)
    {
        site.Prepare(kSave, Kind::Replaced);
        RunWithShim(site.LaunchOf(kSave, Kind::Replaced, "kill:" + std::to_string(call) + ":9"));
        left = TemporariesIn(site.Folder());
    }
    ASSERT_FALSE(left.empty()) << "no kill left a temporary file";
    for (const std::string& name : left)
        Age(site.Folder() / name);
    std::vector<std::string> kept = {".kavoru-tenu000000", ".kavoru-neuf000000", ".kavoru-autre00000"};
    for (const std::string& name : kept)
        ASSERT_TRUE(WriteFile(site.Folder() / name, "restes"));
    Age(site.Folder() / ".kavoru-tenu000000");
    Age(site.Folder() / ".kavoru-autre00000");
    if (runner::IsRoot())
        ASSERT_EQ(::chown((site.Folder() / ".kavoru-autre00000").c_str(), 1000, 1000), 0);
    else
        kept.pop_back(); // needs root: another user's file; the runner's own would go
    const fs::path lookalike = site.Folder() / "kavoru-pareil0000";
    ASSERT_TRUE(WriteFile(lookalike, "à moi"));
    Age(lookalike);
    const LockHolder holder(site.Folder() / ".kavoru-tenu000000");

    const Ending ending = RunWithShim(site.LaunchOf(kSave, Kind::Replaced, ""));
    EXPECT_TRUE(ending.ExitedWith(0)) << "it " << ending.Describe();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(TemporariesIn(site.Folder()), kept);
    EXPECT_EQ(ReadFile(lookalike), "à moi");
}

// The temporary file of a save that is still running, however long it has
// been left untouched (a save stopped, SIGSTOP, at any call once it exists),
// is left alone by another save into the same folder: the running save
// holds it locked.
TEST(Leftovers, ARunningSavesTemporaryIsLeftAlone)
{
    Site site("kavoru-en-cours");
    const std::string newBytes = site.NewBytes(kSave, Kind::Replaced);
    int stopped = 0;
    for (int call = 1; call <= kMostCalls; ++call)
    {
        site.Prepare(kSave, Kind::Replaced);
        const Launch launch = site.LaunchOf(kSave, Kind::Replaced, "kill:" + std::to_string(call) + ":" +
                                                                       std::to_string(SIGSTOP));
        const pid_t pid = shimrun::StartWithShim(launch);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        if (!WIFSTOPPED(status))
            break; // the save ran to its end: every call was tried
        const std::vector<std::string> temporaries = TemporariesIn(site.Folder());
        if (!temporaries.empty())
        {
            SCOPED_TRACE("stopped before file-system call " + std::to_string(call));
            ++stopped;
            for (const std::string& name : temporaries)
                Age(site.Folder() / name);
            Launch other = site.LaunchOf(kSave, Kind::Replaced, "");
            other.arguments.back() = (site.Folder() / "autre.tri").string();
            EXPECT_TRUE(RunWithShim(other).ExitedWith(0));
            EXPECT_EQ(TemporariesIn(site.Folder()), temporaries)
                << "the running save's temporary file was removed";
        }
        ::kill(pid, SIGCONT);
        const Ending ending = shimrun::WaitForEnd(pid, launch);
        // 2: saved, the shim having sent its signal.
        EXPECT_TRUE(ending.ExitedWith(0) || ending.ExitedWith(2)) << "the save, once let go on, " << ending.Describe();
        EXPECT_EQ(ReadFile(site.Target(kSave)), newBytes);
        if (HasFailure())
            return;
    }
    EXPECT_GT(stopped, 0) << "no save was ever stopped with its temporary file: the test proves nothing";
}

// A rewrite in place killed mid-way leaves its backup, marked as Kavoru's
// for that file. The next export to that picture names it on standard
// error, with what to do, but not while a running Kavoru holds it, and
// never a backup that Kavoru did not make.
TEST(Leftovers, ABackupLeftByAKilledRewriteIsNamedTheNextTime)
{
    Site site("kavoru-sauvegarde-laissee");
    const fs::path target = site.Target(kExport);
    const fs::path backup = target.string() + '~';
    for (int call = 1; call <= kMostCalls && !fs::exists(backup); ++call)
    {
        site.Prepare(kExport, Kind::InPlace);
        RunWithShim(site.LaunchOf(kExport, Kind::InPlace, "kill:" + std::to_string(call) + ":9"));
    }
    ASSERT_TRUE(fs::exists(backup)) << "no kill left a backup";
    char mark[64];
    if (::getxattr(backup.c_str(), "user.kavoru.sauvegarde", mark, sizeof mark) < 0)
        GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
    const std::string notice = "Le fichier " + target.string() +
                               " a une sauvegarde qu'un enregistrement interrompu a laissée\u00a0: " +
                               backup.string() +
                               ". Si le fichier est complet, effacez-la\u00a0; sinon, copiez-la sur le fichier pour "
                               "retrouver son ancien contenu, puis effacez-la.\n";
    Ending ending = RunWithShim(site.LaunchOf(kExport, Kind::InPlace, ""));
    EXPECT_TRUE(ending.ExitedWith(0)) << "it " << ending.Describe();
    EXPECT_EQ(ending.err, notice);
    {
        const LockHolder holder(backup);
        ending = RunWithShim(site.LaunchOf(kExport, Kind::InPlace, ""));
        EXPECT_EQ(ending.err, "") << "a backup in use was named";
    }
    ASSERT_EQ(::removexattr(backup.c_str(), "user.kavoru.sauvegarde"), 0);
    ending = RunWithShim(site.LaunchOf(kExport, Kind::InPlace, ""));
    EXPECT_EQ(ending.err, "") << "a backup that Kavoru did not make was named";
    EXPECT_TRUE(fs::exists(backup)) << "a backup left behind is the user's to remove";
}

// A refusal that has no reason of its own says what the system said, in
// plain French: the errno of the failed call is kept to the message. The
// export says it; each errno is injected into the rename that puts the
// picture in place, or into the write to standard output. A backup refused
// for a file-size limit says so, not that the disk is full.
TEST(Refusals, SayWhatTheSystemSaid)
{
    Site site("kavoru-raison");
    struct Case
    {
        const char* label;
        Kind kind;
        std::string plan;
        bool limited; // a file-size limit below the old file's size, above the message's
        std::string reason;
    };
    const std::string tooLarge = "Son contenu actuel n'a pu être mis de côté nulle part avant d'être réécrit\u00a0: "
                                 "il n'est pas modifié. La copie dépasserait la taille de fichier permise. "
                                 "Enregistrez sous un autre nom.";
    const Case cases[] = {
        {"a running program", Kind::Replaced, "rename:1:" + std::to_string(ETXTBSY), false,
         "C'est un programme en cours d'exécution\u00a0: le système interdit de le modifier. "
         "Enregistrez sous un autre nom."},
        {"a mount point", Kind::Replaced, "rename:1:" + std::to_string(EBUSY), false,
         "Le système le dit occupé (c'est peut-être un point de montage)\u00a0: il n'est pas modifié. "
         "Enregistrez sous un autre nom."},
        {"no memory", Kind::Replaced, "rename:1:" + std::to_string(ENOMEM), false,
         "La mémoire manque. Fermez d'autres programmes, puis réessayez."},
        {"a network disk gone", Kind::Replaced, "rename:1:" + std::to_string(ESTALE), false,
         "Le disque réseau qui le contient ne répond plus. Vérifiez la connexion, puis réessayez."},
        {"an errno without words of its own", Kind::Replaced, "rename:1:" + std::to_string(ENOLINK), false,
         "Le système a refusé l'opération (erreur ENOLINK)."},
        {"a disk quota reached", Kind::Replaced, "rename:1:" + std::to_string(EDQUOT), false,
         "Votre quota d'espace disque est atteint. Libérez de la place ou choisissez un autre disque."},
        {"a backup past the file-size limit", Kind::InPlace, "", true, tooLarge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        site.Prepare(kExport, c.kind);
        const std::vector<std::string> entries = site.Entries();
        const std::string before = ReadFile(site.Target(kExport));
        Launch launch = site.LaunchOf(kExport, c.kind, c.plan);
        if (c.limited)
        {
            ASSERT_GT(before.size(), 2048u);
            launch.fileSize = 1024;
        }
        const Ending ending = RunWithShim(launch);
        EXPECT_TRUE(ending.ExitedWith(1)) << "it " << ending.Describe();
        EXPECT_EQ(ending.err,
                  "Le fichier " + site.Target(kExport).string() + " n'est pas enregistrable. " + c.reason + "\n");
        EXPECT_EQ(ReadFile(site.Target(kExport)), before);
        EXPECT_EQ(site.Entries(), entries);
    }

    // A link that is a file again by the time it is read (readlinkat gives
    // EINVAL): another program replaced it meanwhile.
    site.Prepare(kExport, Kind::Replaced);
    fs::rename(site.Target(kExport), site.Folder() / "vraie.png");
    fs::create_symlink("vraie.png", site.Target(kExport));
    Ending changed = RunWithShim(site.LaunchOf(kExport, Kind::Replaced, "readlink:1:" + std::to_string(EINVAL)));
    EXPECT_TRUE(changed.ExitedWith(1)) << "it " << changed.Describe();
    EXPECT_EQ(changed.err, "Le fichier " + site.Target(kExport).string() +
                               " n'est pas enregistrable. Un autre programme l'a remplacé pendant l'opération. "
                               "Réessayez.\n");

    // A picture that Cairo has no memory for: its reason, not a bare refusal.
    site.Prepare(kExport, Kind::NewFile);
    Launch starved = site.LaunchOf(kExport, Kind::NewFile, "");
    starved.arguments.insert(starved.arguments.begin(), {"/usr/bin/prlimit", "--as=268435456"});
    starved.arguments.insert(starved.arguments.end() - 2, "--taille=10000");
    const Ending starvedEnding = RunWithShim(starved);
    EXPECT_TRUE(starvedEnding.ExitedWith(1)) << "it " << starvedEnding.Describe();
    EXPECT_EQ(starvedEnding.err, "Le fichier " + site.Target(kExport).string() +
                               " n'est pas enregistrable. La mémoire manque. Fermez d'autres programmes, puis "
                               "réessayez.\n");

    // A reader of standard output that has gone, with SIGPIPE ignored.
    site.Prepare(kExport, Kind::NewFile);
    Launch launch = site.LaunchOf(kExport, Kind::NewFile, "write:1:" + std::to_string(EPIPE));
    launch.arguments.back() = "-";
    launch.arguments.insert(launch.arguments.begin() + 1, {"--format", "png"});
    const Ending ending = RunWithShim(launch);
    EXPECT_TRUE(ending.ExitedWith(1)) << "it " << ending.Describe();
    EXPECT_EQ(ending.err, "L'image n'a pas pu être écrite sur la sortie standard. Le programme qui recevait les "
                          "données s'est arrêté avant la fin.\n");
}

} // namespace
