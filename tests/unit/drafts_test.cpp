// The drawing kept in the state folder: one copy per window, taken back by
// one later start each, written through the careful writer, and copies that
// are not ours to read left alone.

#include "drafts/drafts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner.h"
#include "scratchfolder.h"

namespace
{
namespace fs = std::filesystem;
using drawing::Drawing;

Drawing OneTriangle(const std::string& name, int x)
{
    Drawing drawing;
    drawing.background = {50, 50, 200};
    drawing::TriangleData triangle;
    triangle.name = name;
    triangle.corners = {{{x, 0}, {x + 40, 0}, {x, 40}}};
    triangle.colour = {200, 0, 0};
    triangle.thickness = 2;
    drawing.triangles.push_back(triangle);
    return drawing;
}

std::vector<std::string> Copies(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
    {
        if (entry.path().extension() == ".tri")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

class Drafts : public ::testing::Test
{
protected:
    const ScratchFolder scratch{"kavoru-drafts"};
    const fs::path folder = scratch / "state" / "kavoru";
};

// The state folder named by XDG_STATE_HOME, else under HOME; neither when
// they are not absolute.
TEST(StateFolder, FollowsTheBaseDirectoryRules)
{
    const struct
    {
        const char* state;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/s", "/h", "/s/kavoru"},
        {nullptr, "/h", "/h/.local/state/kavoru"},
        {"relatif", "/h", "/h/.local/state/kavoru"},
        {nullptr, nullptr, ""},
    };
    const std::string state = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    for (const auto& c : cases)
    {
        c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(drafts::StateFolder(), c.folder);
    }
    state.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

// Two windows at once keep two copies; a start meanwhile takes neither; once
// the windows are gone, each later start takes one, the latest first.
TEST_F(Drafts, EachWindowKeepsItsOwnCopyAndEachStartTakesOne)
{
    auto first = std::make_unique<drafts::Keeper>(folder.string());
    auto second = std::make_unique<drafts::Keeper>(folder.string());
    ASSERT_TRUE(first->Keep(OneTriangle("premier", 0)));
    ASSERT_TRUE(second->Keep(OneTriangle("second", 100)));
    ASSERT_TRUE(first->Keep(OneTriangle("premier", 10))); // the first window changes again
    EXPECT_EQ(Copies(folder).size(), 2u) << "one window's copy replaced the other's";
    EXPECT_NE(first->Path(), second->Path());
    struct stat status;
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u) << "the state folder is open to others";

    drafts::Keeper meanwhile(folder.string());
    std::string errors;
    EXPECT_FALSE(meanwhile.TakeLatest(errors)) << "a start took a drawing that a running window keeps";
    EXPECT_EQ(meanwhile.CountWaiting(), 0);

    first.reset();
    second.reset();
    drafts::Keeper third(folder.string()), fourth(folder.string()), fifth(folder.string());
    EXPECT_EQ(third.CountWaiting(), 2);
    const auto latest = third.TakeLatest(errors);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->drawing, OneTriangle("premier", 10));
    EXPECT_EQ(third.CountWaiting(), 1);
    const auto other = fourth.TakeLatest(errors);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->drawing, OneTriangle("second", 100));
    EXPECT_FALSE(fifth.TakeLatest(errors));
    EXPECT_EQ(errors, "");

    // A drawing taken back is the keeper's own: its changes go to that copy.
    ASSERT_TRUE(third.Keep(OneTriangle("repris", 5)));
    EXPECT_EQ(third.Path(), latest->path);
    third.Forget();
    EXPECT_EQ(Copies(folder), std::vector<std::string>{fs::path(other->path).filename().string()});
    EXPECT_FALSE(fs::exists(fs::path(latest->path).replace_extension(".lock")));
}

// A copy that does not read as a drawing, or that a later Kavoru wrote, is
// passed over with a line, and left as it is.
TEST_F(Drafts, CopiesNotOursToReadAreLeftInPlace)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0700));
    const fs::path broken = folder / "garde-v1-20260101-000000-7.tri";
    const fs::path later = folder / "garde-v2-20260101-000000-8.tri";
    ASSERT_TRUE(WriteFile(broken, "pas un dessin\n"));
    ASSERT_TRUE(WriteFile(later, "format de demain\n"));
    // The good copy is the latest; the others come after it and are passed over.
    drafts::Keeper writer(folder.string());
    ASSERT_TRUE(writer.Keep(OneTriangle("bon", 0)));
    const std::string good = writer.Path();
    ASSERT_EQ(utimensat(AT_FDCWD, good.c_str(), nullptr, 0), 0);
    struct timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, broken.c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, later.c_str(), old, 0), 0);
    {
        // Only the bad ones remain once the good one is taken by a start.
        drafts::Keeper start(folder.string());
        std::string errors;
        EXPECT_FALSE(start.TakeLatest(errors)) << "the good copy is still held by its window";
        EXPECT_NE(errors.find(broken.string() + " n'est pas un dessin lisible"), std::string::npos) << errors;
        EXPECT_NE(errors.find(later.string() + " vient d'une version plus récente"), std::string::npos) << errors;
    }
    EXPECT_EQ(ReadFile(broken), "pas un dessin\n");
    EXPECT_EQ(ReadFile(later), "format de demain\n");
    EXPECT_EQ(drafts::Keeper(folder.string()).CountWaiting(), 1) << "only the unreadable one waits";
}

// A copy that cannot be written is an ordinary failure, with its reason.
TEST_F(Drafts, ACopyThatCannotBeWrittenSaysWhy)
{
    fs::create_directories(scratch / "state");
    ASSERT_TRUE(WriteFile(folder, "un fichier où le dossier devrait être\n"));
    drafts::Keeper keeper(folder.string());
    const safefile::Result kept = keeper.Keep(OneTriangle("a", 0));
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.GetProblem(), safefile::Problem::NotAFolder);
    EXPECT_EQ(ReadFile(folder), "un fichier où le dossier devrait être\n");
}

// ------------------------------------------- the state folder among users

// Runs `body` in a forked child as the ordinary user (under root the user
// 65534, otherwise the runner itself), with an alarm against a call that
// waits: its exit status, 128 + the signal that ended it, or -1.
int AsOrdinaryUser(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(20);
        _exit(runner::BecomeOrdinaryUser() ? body() : 126);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What a start and a change find in the state folder, as the bits of a
// child's exit status: 0 when it takes nothing, counts nothing, keeps
// nothing and says why.
enum Found
{
    kTook = 1,
    kCounted = 2,
    kKept = 4,
    kOtherRefusal = 8,
    kSilent = 16,
};

int WhatAStartFinds(const std::string& folder)
{
    drafts::Keeper keeper(folder);
    std::string errors;
    int found = keeper.TakeLatest(errors) ? kTook : 0;
    found |= keeper.CountWaiting() > 0 ? kCounted : 0;
    const safefile::Result kept = keeper.Keep(OneTriangle("a", 0));
    found |= kept ? kKept : 0;
    found |= !kept && kept != safefile::Problem::StateFolderNotPrivate ? kOtherRefusal : 0;
    found |= errors.find("ne sont pas repris. Le dossier kavoru") == std::string::npos ? kSilent : 0;
    return found;
}

// Every entry of a folder, by name.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A state folder whose drawings someone else may read or plant: one that is
// not the user's, one that others may enter, read or write, or one that a
// link another user planted in a shared folder leads to (/tmp/etat, made by
// someone else, as $XDG_STATE_HOME). The drawing found there is not taken as
// the user's own, nor counted; nothing is made there, no lock, no copy, and
// the refusal says why.
struct FolderCase
{
    const char* label;
    uid_t owner; // 0: the user
    mode_t mode;
    bool throughPlantedLink;
};

class StateFolderAmongUsers : public ::testing::Test
{
protected:
    void SetUp() override { fs::permissions(scratch.Path(), fs::perms(0755)); }

    void Check(const FolderCase& c)
    {
        SCOPED_TRACE(c.label);
        const fs::path root = scratch / ("cas" + std::to_string(++number_));
        const fs::path folder = root / "etat" / "kavoru";
        fs::create_directories(folder);
        fs::permissions(root, fs::perms(0755));
        fs::permissions(root / "etat", fs::perms(0755));
        const uid_t owner = c.owner != 0 ? c.owner : runner::OrdinaryUser();
        const fs::path planted = folder / "garde-v1-20260101-000000-7.tri";
        ASSERT_TRUE(WriteFile(planted, "1\n0 0 0 \n\npiege\n0 0 50 0 0 50 \n1 2 3 \n1 \n\n"));
        if (runner::IsRoot())
        {
            ASSERT_EQ(chown(planted.c_str(), owner, owner), 0);
            ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
            ASSERT_EQ(chown((root / "etat").c_str(), owner, owner), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        std::string state = (root / "etat" / "kavoru").string();
        if (c.throughPlantedLink)
        {
            // A shared folder, its link made by another user.
            fs::create_directory(root / "partage");
            ASSERT_EQ(chmod((root / "partage").c_str(), 01777), 0);
            fs::create_directory_symlink(root / "etat", root / "partage" / "etat");
            ASSERT_EQ(lchown((root / "partage" / "etat").c_str(), 1000, 1000), 0);
            state = (root / "partage" / "etat" / "kavoru").string();
        }
        const std::set<std::string> before = Entries(folder);
        const std::string drawing = ReadFile(planted);

        EXPECT_EQ(AsOrdinaryUser([&] { return WhatAStartFinds(state); }), 0)
            << "took " << kTook << ", counted " << kCounted << ", kept " << kKept << ", another refusal "
            << kOtherRefusal << ", said nothing " << kSilent;
        EXPECT_EQ(Entries(folder), before) << "a lock or a copy was made in that folder";
        EXPECT_EQ(ReadFile(planted), drawing);
    }

    const ScratchFolder scratch{"kavoru-etat"};

private:
    int number_ = 0;
};

// The cases that the user can make alone: their own folder, open to others.
TEST_F(StateFolderAmongUsers, AFolderOthersMayEnterIsNotTheUsers)
{
    for (const FolderCase& c : {
             FolderCase{"others may read it", 0, 0755, false},
             FolderCase{"the group may read it", 0, 0750, false},
             FolderCase{"the group may enter it", 0, 0710, false},
             FolderCase{"others may write it", 0, 0777, false},
         })
        Check(c);
}

// Another user's folder, and a link another user planted on the way.
TEST_F(StateFolderAmongUsers, AnotherUsersFolderIsNotTheUsers)
{
    SKIP_UNLESS_ROOT("the folders and the link belong to another user");
    for (const FolderCase& c : {
             FolderCase{"another user's folder, open to all", 1000, 0777, false},
             FolderCase{"another user's folder, shut", 1000, 0700, false},
             FolderCase{"another user's link to their own folder", 1000, 0777, true},
             FolderCase{"another user's link to the user's own folder", 0, 0700, true},
         })
        Check(c);
}

// While another user exchanges the state folder for a folder of theirs, over
// and over (renameat2 RENAME_EXCHANGE), every copy is written in the folder
// that was checked: none ever lands in theirs. The user may write theirs,
// so that a copy written by the path would land there.
TEST_F(StateFolderAmongUsers, AFolderSwappedMeanwhileNeverGetsACopy)
{
    const fs::path state = scratch / "etat";
    const fs::path folder = state / "kavoru";
    const fs::path theirs = state / "autre";
    fs::create_directories(folder);
    fs::create_directories(theirs);
    fs::permissions(state, fs::perms(0777));
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
    if (runner::IsRoot())
    {
        ASSERT_EQ(chown(folder.c_str(), runner::kNobody, runner::kNogroup), 0);
        ASSERT_EQ(chown(theirs.c_str(), 1000, 1000), 0);
    }
    struct stat status;
    ASSERT_EQ(stat(theirs.c_str(), &status), 0);
    const ino_t theirsInode = status.st_ino;

    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0)
    {
        alarm(60);
        for (;;)
            renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, theirs.c_str(), RENAME_EXCHANGE);
    }
    const int status_ = AsOrdinaryUser([&] {
        drafts::Keeper keeper(folder.string());
        int kept = 0;
        for (int i = 0; i < 1500; ++i)
            kept += keeper.Keep(OneTriangle("a", i % 50)) ? 1 : 0;
        return kept > 0 ? 0 : 1;
    });
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(status_, 0) << "no copy was kept at all: the test proves nothing";
    for (const fs::path& where : {folder, theirs})
    {
        ASSERT_EQ(stat(where.c_str(), &status), 0);
        const std::vector<std::string> copies = Copies(where);
        if (status.st_ino == theirsInode)
            EXPECT_TRUE(copies.empty()) << copies.size() << " copies landed in the other user's folder";
        else
        {
            EXPECT_EQ(copies.size(), 1u) << "the keeper's one copy";
            for (const std::string& copy : copies)
            {
                ASSERT_EQ(stat((where / copy).c_str(), &status), 0);
                EXPECT_EQ(status.st_mode & 07777, 0600u) << "a kept drawing is the user's alone";
            }
        }
    }
}

// A FIFO (or any file but a regular one) in place of a kept copy's lock
// never stops a start: it is never opened for real, and it is no lock.
TEST_F(StateFolderAmongUsers, AFifoForALockNeverStopsAStart)
{
    const fs::path folder = scratch / "etat" / "kavoru";
    fs::create_directories(folder);
    fs::permissions(scratch / "etat", fs::perms(0755));
    const fs::path copy = folder / "garde-v1-20260101-000000-7.tri";
    ASSERT_TRUE(WriteFile(copy, "0\n1 2 3 \n\n"));
    const fs::path lock = folder / "garde-v1-20260101-000000-7.lock";
    ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    if (runner::IsRoot())
    {
        for (const fs::path& path : {folder, copy, lock})
            ASSERT_EQ(chown(path.c_str(), runner::kNobody, runner::kNogroup), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    const int status = AsOrdinaryUser([&] {
        drafts::Keeper keeper(folder.string());
        const int waiting = keeper.CountWaiting();
        std::string errors;
        const bool took = static_cast<bool>(keeper.TakeLatest(errors));
        return waiting == 0 && !took ? 0 : 1;
    });
    EXPECT_NE(status, 128 + SIGALRM) << "the start waited on the FIFO";
    EXPECT_EQ(status, 0) << "a copy whose lock is a FIFO was counted or taken";
    EXPECT_TRUE(fs::is_fifo(lock));
}

// Past a file-size limit, the copy is refused and the one kept before stays.
TEST_F(Drafts, AFileSizeLimitLeavesTheEarlierCopy)
{
    drafts::Keeper keeper(folder.string());
    ASSERT_TRUE(keeper.Keep(OneTriangle("a", 0)));
    const std::string before = ReadFile(keeper.Path());
    Drawing large = OneTriangle(std::string(900, 'n'), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        const safefile::Result kept = keeper.Keep(large);
        _exit(!kept && kept.GetProblem() == safefile::Problem::FileTooLarge ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the limit was not an ordinary failure";
    EXPECT_EQ(ReadFile(keeper.Path()), before);
}
} // namespace
