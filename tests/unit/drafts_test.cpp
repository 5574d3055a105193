// The drawing kept in the state folder: one copy per window, taken back by
// one later start each, written through the careful writer, and copies that
// are not ours to read left alone.

#include "drafts/drafts.h"

#include <fcntl.h>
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

// A drawing that leaves the window stays kept, held by its window until it
// closes; taken back, it is the window's own copy again. Once the window is
// gone, no lock is left and each copy waits for a start.
TEST_F(Drafts, ACopyLeftStaysHeldUntilTheWindowGoes)
{
    auto window = std::make_unique<drafts::Keeper>(folder.string());
    ASSERT_TRUE(window->Keep(OneTriangle("parti", 0)));
    const std::string left = window->Path();
    window->Leave();
    EXPECT_EQ(window->Path(), "");
    EXPECT_TRUE(window->HasLeft(OneTriangle("parti", 0)));
    EXPECT_FALSE(window->HasLeft(OneTriangle("parti", 1)));
    ASSERT_TRUE(window->Keep(OneTriangle("nouveau", 0)));
    EXPECT_NE(window->Path(), left) << "the new drawing was written over the one left";
    window->Forget();

    drafts::Keeper meanwhile(folder.string());
    std::string errors;
    EXPECT_FALSE(meanwhile.TakeLatest(errors)) << "a start took a copy that its window may take back";
    EXPECT_EQ(meanwhile.CountWaiting(), 0);

    ASSERT_TRUE(window->TakeBack(OneTriangle("parti", 0)));
    EXPECT_EQ(window->Path(), left);
    EXPECT_FALSE(window->HasLeft(OneTriangle("parti", 0)));
    window->Leave();
    window.reset();
    std::vector<std::string> locks;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        if (entry.path().extension() == ".lock")
            locks.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(locks, std::vector<std::string>{}) << "a closed window left its locks";
    EXPECT_EQ(meanwhile.CountWaiting(), 1);
    const auto taken = meanwhile.TakeLatest(errors);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->drawing, OneTriangle("parti", 0));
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

// A state folder that others may read, or a link in its place, keeps
// nothing: the drawing would be where someone else may read or swap it.
TEST_F(Drafts, AStateFolderNotTheUsersAloneKeepsNothing)
{
    const fs::path elsewhere = scratch / "ailleurs";
    fs::create_directories(elsewhere);
    fs::create_directories(folder.parent_path());
    const struct
    {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"open to others", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms(0755)); }},
        {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, folder); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        c.make();
        drafts::Keeper keeper(folder.string());
        const safefile::Result kept = keeper.Keep(OneTriangle("a", 0));
        EXPECT_EQ(kept.GetProblem(), safefile::Problem::BackupFolderNotPrivate);
        EXPECT_TRUE(Copies(folder).empty());
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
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
