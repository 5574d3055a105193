#pragma once

// kavoru-export run as a program, by the export tests and the installed
// thumbnailer's: a drawing ready in a scratch folder that another user may
// read, and a runner that starts a program as a given user, under limits.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picturecheck.h"
#include "runner.h"
#include "scratchfolder.h"

extern char** environ;

namespace exportrun
{
namespace fs = std::filesystem;
using picturecheck::Picture;

// Green background; a red triangle, a blue one over part of it, and a thick
// outline.
inline const char kDrawing[] = "2\n20 120 60 \n\n"
                               "rouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n"
                               "bleu\n-20 -80 130 -80 55 60 \n30 30 220 \n8 \n\n";
inline const Rgb kGreen{20, 120, 60}, kRed{220, 30, 30}, kBlue{30, 30, 220}, kBlack{0, 0, 0};

struct Limits
{
    uid_t user = 0; // run as this user when not 0
    rlim_t fileSize = RLIM_INFINITY;
    bool ownEnvironment = false; // run with `environment` alone, as env -i
    std::vector<std::string> environment;
    std::string workingDirectory;
    int umask = -1;      // the program's umask, when set
    std::string outFile; // where its standard output goes, /dev/null otherwise
};

// An ordinary user: under root the user 65534, otherwise the runner itself.
inline Limits AsOrdinaryUser()
{
    Limits limits;
    limits.user = runner::IsRoot() ? runner::kNobody : 0;
    return limits;
}

struct Outcome
{
    int status = -1; // exit status, or -1 when it did not exit
    std::string err;
};

// Runs a program with its standard error kept, as a given user and under a
// file-size limit if asked.
inline Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& errFile, const Limits& limits = {})
{
    const auto pointers = [](const std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (const std::string& s : strings)
            result.push_back(const_cast<char*>(s.c_str()));
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(limits.environment);
    const pid_t child = fork();
    if (child == 0)
    {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(err, 2);
        const int out = limits.outFile.empty() ? open("/dev/null", O_WRONLY)
                                               : open(limits.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(out, 1);
        if (limits.umask >= 0)
            umask(static_cast<mode_t>(limits.umask));
        // A program that blocks fails the test instead of hanging it.
        alarm(60);
        const rlimit size{limits.fileSize, limits.fileSize};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            _exit(126);
        if (limits.user != 0 && (setgroups(0, nullptr) != 0 || setgid(limits.user) != 0 || setuid(limits.user) != 0))
            _exit(126);
        if (!limits.workingDirectory.empty() && chdir(limits.workingDirectory.c_str()) != 0)
            _exit(126);
        execve(args[0], args.data(), limits.ownEnvironment ? envp.data() : environ);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = ReadFile(errFile);
    return outcome;
}

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* program = std::getenv("KAVORU_EXPORT");
        ASSERT_TRUE(program && *program) << "KAVORU_EXPORT names the export program";
        // Another user must be able to reach the scratch folder's contents.
        fs::permissions(scratch.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        folder = scratch / "dessins";
        fs::create_directory(folder);
        // A copy of the program that the user 65534 may run, wherever the
        // build tree lies.
        programFolder = scratch / "bin";
        fs::create_directory(programFolder);
        fs::permissions(programFolder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        exporter = (programFolder / "kavoru-export").string();
        fs::copy_file(program, exporter);
        // Another user must be able to reach the folder and read the drawing.
        fs::permissions(folder, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
        drawing = folder / "dessin.tri";
        WriteFile(drawing, kDrawing);
        errFile = scratch / "erreurs";
    }

    void TearDown() override
    {
        // A case may close the folder; the scratch folder is removed whole.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    }

    Outcome Export(const std::vector<std::string>& arguments, const Limits& limits = {})
    {
        std::vector<std::string> argv{exporter};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProgram(argv, errFile, limits);
    }

    // Every file of the folder but the drawing.
    std::vector<std::string> OtherFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            if (entry.path() != drawing)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    Picture LoadPicture(const fs::path& path)
    {
        Picture picture;
        EXPECT_TRUE(picturecheck::LoadPng(path.string(), picture)) << path;
        return picture;
    }

    const ScratchFolder scratch{"kavoru-export"};
    std::string exporter;
    fs::path programFolder;
    fs::path folder;
    fs::path drawing;
    fs::path errFile;
};

} // namespace exportrun
