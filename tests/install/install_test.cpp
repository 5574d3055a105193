// kavoru-export installed into a temporary prefix, run through its
// thumbnailer entry, and the libraries it loads.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exportrun.h"

using namespace exportrun;

// The installed program run through the installed thumbnailer entry as a
// file manager runs it: its Exec line with the size, input and output
// filled in, with no DISPLAY, no HOME and a bare PATH, as an ordinary user
// who may write only in the output's folder. KAVORU_BUILD_DIR is the build
// to install, into a temporary prefix.
class InstallTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        const char* build = std::getenv("KAVORU_BUILD_DIR");
        ASSERT_TRUE(build && *build) << "KAVORU_BUILD_DIR names the build to install";
        prefix = folder / "prefix";
        const fs::path log = folder / "install.log";
        ASSERT_EQ(std::system(("cmake --install '" + std::string(build) + "' --prefix '" + prefix.string() +
                               "' > '" + log.string() + "' 2>&1").c_str()), 0)
            << ReadFile(log);
    }

    // The values of `key` in the thumbnailer entry's group.
    std::string EntryValue(const std::string& entry, const std::string& key)
    {
        std::istringstream lines(entry);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        }
        return "";
    }

    fs::path prefix;
};

TEST_F(InstallTest, ThumbnailerRunsTheInstalledProgramWithoutDisplayOrHome)
{
    const fs::path program = prefix / "bin" / "kavoru-export";
    const fs::path entryPath = prefix / "share" / "thumbnailers" / "kavoru.thumbnailer";
    ASSERT_TRUE(fs::exists(program));
    ASSERT_TRUE(fs::exists(entryPath));
    const std::string entry = ReadFile(entryPath);
    EXPECT_EQ(entry.substr(0, entry.find('\n')), "[Thumbnailer Entry]");
    EXPECT_EQ(EntryValue(entry, "MimeType"), "application/x-kavoru;");
    EXPECT_EQ(EntryValue(entry, "TryExec"), "kavoru-export");

    // Field codes: %s the size, %i the input, %o the output; the program is
    // found through PATH.
    const fs::path output = folder / "sortie" / "vignette.png";
    fs::create_directory(output.parent_path());
    const Limits user = AsOrdinaryUser();
    if (runner::IsRoot())
    {
        ASSERT_EQ(chown(output.parent_path().c_str(), runner::kNobody, runner::kNogroup), 0);
    }
    std::vector<std::string> argv;
    std::istringstream words(EntryValue(entry, "Exec"));
    for (std::string word; words >> word;)
    {
        if (word == "%s")
            word = "128";
        else if (word == "%i")
            word = drawing.string();
        else if (word == "%o")
            word = output.string();
        ASSERT_EQ(word.find('%'), std::string::npos) << "an unknown field code: " << word;
        argv.push_back(word);
    }
    ASSERT_FALSE(argv.empty());
    ASSERT_EQ(argv[0], "kavoru-export");
    argv[0] = (prefix / "bin" / argv[0]).string(); // what PATH=<prefix>/bin finds

    Limits sandbox = user;
    sandbox.ownEnvironment = true;
    sandbox.environment = {"PATH=" + (prefix / "bin").string()};
    sandbox.workingDirectory = "/";
    const Outcome outcome = RunProgram(argv, errFile, sandbox);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");

    const Picture thumbnail = LoadPicture(output);
    EXPECT_LE(thumbnail.width, 128);
    EXPECT_LE(thumbnail.height, 128);
    EXPECT_EQ(std::max(thumbnail.width, thumbnail.height), 128);
    // The triangles framed: both colours, the background in the corners.
    EXPECT_GT(std::count(thumbnail.pixels.begin(), thumbnail.pixels.end(), kRed), 100);
    EXPECT_GT(std::count(thumbnail.pixels.begin(), thumbnail.pixels.end(), kBlue), 100);
    EXPECT_EQ(thumbnail.At(0, 0), kGreen);
    EXPECT_EQ(thumbnail.At(thumbnail.width - 1, thumbnail.height - 1), kGreen);
    EXPECT_EQ(std::vector<std::string>{"vignette.png"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(output.parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }()) << "nothing else written";
}

// The program needs no toolkit: none of wxWidgets' or GTK's libraries is
// loaded with it.
TEST_F(InstallTest, InstalledProgramLinksNoToolkit)
{
    const fs::path program = prefix / "bin" / "kavoru-export";
    const fs::path needed = folder / "needed.txt";
    ASSERT_EQ(std::system(("readelf -d '" + program.string() + "' > '" + needed.string() + "'").c_str()), 0);
    const std::string direct = ReadFile(needed);
    EXPECT_NE(direct.find("libcairo.so"), std::string::npos) << direct;
    ASSERT_EQ(std::system(("ldd '" + program.string() + "' > '" + needed.string() + "'").c_str()), 0);
    const std::string loaded = ReadFile(needed);
    for (const char* library : {"libwx_", "libgtk", "libgdk-", "libGL"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
}
