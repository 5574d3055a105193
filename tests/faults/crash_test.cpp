// A save or an export stopped dead at any point. Each run is killed (SIGKILL)
// just before one of its file-system calls, the first, then the second, and so
// on, as a crash or a power cut would stop it there; whatever the point, the
// file it writes holds its old bytes or its new ones, never a mixture, and a
// file rewritten in place that holds neither has its old bytes in the backup
// beside it. The same runs recorded call by call show the flushes that make
// this hold on a real disk, in their order. An export ended by SIGTERM or
// SIGINT leaves no temporary file.
//
// The programs run are the save helper and kavoru-export, both without the
// sanitizers, with the shim preloaded that counts, kills and records.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "scratchfolder.h"

extern char** environ;

namespace
{

namespace fs = std::filesystem;

const char kDrawing[] = "1\n20 120 60 \n\nrouge\n-150 -100 50 -100 -50 100 \n220 30 30 \n3 \n\n";
// Longer than anything written over it, so that a file cut short or
// written only in part shows.
const std::string kOldBytes = "ancien contenu, qui doit survivre\n" + std::string(100000, '#');
constexpr int kMostCalls = 300; // far more than one write of a file makes

struct Ending
{
    bool exited = false;
    int code = -1;   // when it exited
    int signal = 0;  // when a signal ended it
};

// Runs a program with the shim preloaded and these settings of its own, its
// output thrown away.
Ending RunWithShim(const std::vector<std::string>& arguments, const std::vector<std::string>& settings)
{
    std::vector<std::string> variables = settings;
    variables.push_back(std::string("LD_PRELOAD=") + KAVORU_FAILSHIM);
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("KAVORU_", 0) != 0)
            variables.push_back(text);
    }
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& text : strings)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<std::string> argv = arguments;
    const std::vector<char*> argp = pointers(argv), envp = pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    Ending ending;
    if (::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0 &&
        ::waitpid(pid, &status, 0) == pid)
    {
        ending.exited = WIFEXITED(status);
        ending.code = ending.exited ? WEXITSTATUS(status) : -1;
        ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return ending;
}

// What is written over, and how the writer must go about it.
enum class Kind
{
    NewFile,   // nothing there yet
    Replaced,  // a file of one name: replaced by a rename
    InPlace,   // a file of two names: rewritten in place, after a backup
};

const char* Describe(Kind kind)
{
    switch (kind)
    {
    case Kind::NewFile:
        return "a new file";
    case Kind::Replaced:
        return "a file replaced by a rename";
    case Kind::InPlace:
        return "a hard-linked file rewritten in place";
    }
    return "?";
}

// The two programs that write files, and how each is started.
struct Writer
{
    const char* label;
    std::string program;
    std::string target; // the file's name in the folder
    bool armsItself;    // the save helper starts counting once its drawing is read

    std::vector<std::string> Arguments(const fs::path& folder) const
    {
        return {program, (folder / "source.tri").string(), (folder / target).string()};
    }
    std::vector<std::string> Settings(const std::string& plan) const
    {
        std::vector<std::string> settings;
        if (!plan.empty())
            settings.push_back("KAVORU_FAIL=" + plan);
        if (!armsItself)
            settings.push_back("KAVORU_ARM_AT_START=1");
        return settings;
    }
};

const Writer kSave{"Save", KAVORU_SAVECHILD, "dessin.tri", true};
const Writer kExport{"kavoru-export", KAVORU_EXPORT_PROGRAM, "image.png", false};

// Sets the folder up afresh for a run: the drawing to write, and what the
// target is before it.
void Prepare(const fs::path& folder, const Writer& writer, Kind kind)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    WriteFile(folder / "source.tri", kDrawing);
    if (kind == Kind::NewFile)
        return;
    WriteFile(folder / writer.target, kOldBytes);
    if (kind == Kind::InPlace)
        fs::create_hard_link(folder / writer.target, folder / "autre-nom");
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes that a complete run writes.
std::string NewBytes(const fs::path& folder, const Writer& writer)
{
    Prepare(folder, writer, Kind::NewFile);
    const Ending ending = RunWithShim(writer.Arguments(folder), writer.Settings(""));
    EXPECT_TRUE(ending.exited && ending.code == 0) << writer.label << " failed without any fault";
    return ReadFile(folder / writer.target);
}

// What the target may hold after a crash.
void ExpectOldOrNew(const fs::path& folder, const Writer& writer, Kind kind, const std::string& newBytes)
{
    const fs::path target = folder / writer.target;
    if (kind == Kind::NewFile && !fs::exists(target))
        return;
    const std::string bytes = ReadFile(target);
    if (bytes == newBytes || (kind != Kind::NewFile && bytes == kOldBytes))
        return;
    ASSERT_EQ(kind, Kind::InPlace) << "the file holds neither its old bytes nor its new ones: " << bytes.size()
                                   << " bytes, starting \"" << bytes.substr(0, 40) << '"';
    EXPECT_EQ(ReadFile(folder / (writer.target + "~")), kOldBytes)
        << "the file holds neither its old bytes nor its new ones, and its backup is not the old file";
}

class Crash : public ::testing::TestWithParam<std::tuple<const Writer*, Kind>>
{
protected:
    ScratchFolder scratch{"kavoru-crash"};
};

TEST_P(Crash, AtAnyCallLeavesTheOldFileOrTheNewOne)
{
    const auto [writer, kind] = GetParam();
    const fs::path folder = scratch / "dossier";
    const std::string newBytes = NewBytes(folder, *writer);
    ASSERT_FALSE(newBytes.empty());
    int crashes = 0;
    for (int call = 1;; ++call)
    {
        ASSERT_LE(call, kMostCalls) << "the run never ends";
        SCOPED_TRACE("killed before file-system call " + std::to_string(call));
        Prepare(folder, *writer, kind);
        const Ending ending = RunWithShim(writer->Arguments(folder), writer->Settings("kill:" + std::to_string(call) + ":9"));
        if (ending.exited)
        {
            // The run made fewer calls than that: it ended normally.
            EXPECT_EQ(ending.code, 0);
            EXPECT_EQ(ReadFile(folder / writer->target), newBytes);
            break;
        }
        ASSERT_EQ(ending.signal, SIGKILL);
        ++crashes;
        ExpectOldOrNew(folder, *writer, kind, newBytes);
        if (kind == Kind::InPlace)
        {
            EXPECT_EQ(ReadFile(folder / "autre-nom"), ReadFile(folder / writer->target));
        }
        if (HasFatalFailure())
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

// Checks the order of a run's calls, and says what is wrong in words.
class OrderCheck
{
public:
    explicit OrderCheck(std::vector<Call> calls) : calls_(std::move(calls)) {}

    // Index of the open that gave `fd` last before `before`; -1 when none.
    int OpenOf(int fd, std::size_t before) const
    {
        for (std::size_t i = before; i-- > 0;)
        {
            if (calls_[i].name == "open" && calls_[i].result == fd)
                return static_cast<int>(i);
        }
        return -1;
    }

    // First index at or after `from` of a call on `fd`, before `to`; -1 when none.
    int Find(const std::string& name, int fd, std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < std::min(to, calls_.size()); ++i)
        {
            if (calls_[i].name == name && calls_[i].fd == fd && calls_[i].result >= 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    // No file is written while anyone but its owner may read it: a file
    // that it creates is created 0600, and given its mode once written.
    void WrittenFilesArePrivate(std::vector<std::string>& problems) const
    {
        std::map<int, unsigned> modes; // of the files it created, by descriptor
        for (const Call& call : calls_)
        {
            if (call.name == "open" && call.result >= 0)
            {
                if ((call.flags & O_CREAT) != 0)
                    modes[static_cast<int>(call.result)] = call.mode;
                else
                    modes.erase(static_cast<int>(call.result));
            }
            else if (call.name == "fchmod" && modes.count(call.fd) != 0)
                modes[call.fd] = call.mode;
            else if (call.name == "write" && call.result > 0 && modes.count(call.fd) != 0 &&
                     (modes[call.fd] & 077) != 0)
                problems.push_back("a file is written with mode 0" + ToOctal(modes[call.fd]));
        }
    }

    // A file renamed into place was flushed after its last write; the folder
    // is flushed after the rename, before `deadline` (the index by which the
    // rename must be on disk).
    void RenameIsDurable(std::size_t rename, std::size_t deadline, std::vector<std::string>& problems) const
    {
        const Call& call = calls_[rename];
        int opened = -1;
        for (std::size_t i = rename; i-- > 0;)
        {
            if (calls_[i].name == "open" && calls_[i].path == call.path && calls_[i].result >= 0)
            {
                opened = static_cast<int>(i);
                break;
            }
        }
        if (opened < 0)
        {
            problems.push_back(call.path + " is renamed but was never opened");
            return;
        }
        const int fd = static_cast<int>(calls_[opened].result);
        int lastWrite = opened;
        for (int i = opened; i < static_cast<int>(rename); ++i)
        {
            if (calls_[i].name == "write" && calls_[i].fd == fd)
                lastWrite = i;
        }
        if (Find("fsync", fd, lastWrite, rename) < 0)
            problems.push_back(call.path + " is renamed to " + call.path2 + " without a flush after its last write");
        for (std::size_t i = rename + 1; i < std::min(deadline, calls_.size()); ++i)
        {
            if (calls_[i].name == "open" && calls_[i].path == FolderOf(call.path2) &&
                (calls_[i].flags & O_DIRECTORY) != 0 && calls_[i].result >= 0 &&
                Find("fsync", static_cast<int>(calls_[i].result), i, deadline) >= 0)
                return;
        }
        problems.push_back("the folder is not flushed after the rename to " + call.path2);
    }

    int Rename(const std::string& to) const
    {
        for (std::size_t i = 0; i < calls_.size(); ++i)
        {
            if (calls_[i].name == "rename" && calls_[i].path2 == to && calls_[i].result == 0)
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
                call.result >= 0)
                return static_cast<int>(call.result);
        }
        return -1;
    }

    std::size_t Size() const { return calls_.size(); }

    std::string Listing() const
    {
        std::string text;
        for (const Call& call : calls_)
            text += call.name + ' ' + std::to_string(call.fd) + ' ' + call.path + ' ' + call.path2 + " -> " +
                    std::to_string(call.result) + '\n';
        return text;
    }

private:
    static std::string ToOctal(unsigned value)
    {
        std::ostringstream out;
        out << std::oct << value;
        return out.str();
    }

    std::vector<Call> calls_;
};

std::vector<std::string> OrderProblems(const OrderCheck& check, const std::string& target, Kind kind)
{
    std::vector<std::string> problems;
    check.WrittenFilesArePrivate(problems);
    if (kind != Kind::InPlace)
    {
        const int rename = check.Rename(target);
        if (rename < 0)
            problems.push_back("nothing is renamed to " + target);
        else
            check.RenameIsDurable(static_cast<std::size_t>(rename), check.Size(), problems);
        return problems;
    }
    // In place: the backup is on disk before the first byte of the file
    // changes, and the file's new bytes are on disk before the backup goes.
    const int backup = check.Rename(target + "~");
    const int fd = check.TargetFd(target);
    if (backup < 0 || fd < 0)
    {
        problems.push_back(backup < 0 ? "no backup is made" : "the file is never opened for writing");
        return problems;
    }
    const int firstWrite = check.Find("write", fd, 0, check.Size());
    if (firstWrite < backup)
        problems.push_back("the file is written before its backup is in place");
    else
        check.RenameIsDurable(static_cast<std::size_t>(backup), static_cast<std::size_t>(firstWrite), problems);
    const int removed = check.Unlink(target + "~");
    if (removed < 0)
        problems.push_back("the backup is never removed");
    else if (check.Find("fsync", fd, static_cast<std::size_t>(firstWrite), static_cast<std::size_t>(removed)) < 0)
        problems.push_back("the backup is removed before the file's new bytes are flushed");
    return problems;
}

TEST_P(Crash, FlushesComeInTheirOrder)
{
    const auto [writer, kind] = GetParam();
    const fs::path folder = scratch / "dossier";
    Prepare(folder, *writer, kind);
    const fs::path trace = scratch / "trace";
    std::vector<std::string> settings = writer->Settings("");
    settings.push_back("KAVORU_TRACE=" + trace.string());
    const Ending ending = RunWithShim(writer->Arguments(folder), settings);
    ASSERT_TRUE(ending.exited && ending.code == 0);
    const OrderCheck check(ReadTrace(trace));
    const std::vector<std::string> problems = OrderProblems(check, (folder / writer->target).string(), kind);
    std::string listing;
    for (const std::string& problem : problems)
        listing += "  " + problem + '\n';
    EXPECT_TRUE(problems.empty()) << listing << "the calls:\n" << check.Listing();
}

std::string CaseName(const ::testing::TestParamInfo<Crash::ParamType>& info)
{
    const char* kinds[] = {"NewFile", "Replaced", "InPlace"};
    return std::string(std::get<0>(info.param) == &kSave ? "Save" : "Export") +
           kinds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(SaveAndExport, Crash,
                         ::testing::Combine(::testing::Values(&kSave, &kExport),
                                            ::testing::Values(Kind::NewFile, Kind::Replaced, Kind::InPlace)),
                         CaseName);

// SIGTERM or SIGINT at any point of an export: the picture is old or new, no
// temporary file is left, and the signal still ends the program.
TEST(ExportSignals, LeaveNoTemporaryFile)
{
    const ScratchFolder scratch("kavoru-signal");
    const fs::path folder = scratch / "dossier";
    const std::string newBytes = NewBytes(folder, kExport);
    for (const int signal : {SIGTERM, SIGINT})
    {
        for (const Kind kind : {Kind::NewFile, Kind::Replaced})
        {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + Describe(kind));
            Prepare(folder, kExport, kind);
            const std::vector<std::string> entries = Entries(folder);
            for (int call = 1;; ++call)
            {
                ASSERT_LE(call, kMostCalls) << "the run never ends";
                SCOPED_TRACE("signal sent before file-system call " + std::to_string(call));
                Prepare(folder, kExport, kind);
                const Ending ending = RunWithShim(
                    kExport.Arguments(folder),
                    kExport.Settings("kill:" + std::to_string(call) + ":" + std::to_string(signal)));
                if (ending.exited)
                {
                    EXPECT_EQ(ending.code, 0);
                    break;
                }
                EXPECT_EQ(ending.signal, signal);
                ExpectOldOrNew(folder, kExport, kind, newBytes);
                std::vector<std::string> after = Entries(folder);
                after.erase(std::remove(after.begin(), after.end(), kExport.target), after.end());
                std::vector<std::string> before = entries;
                before.erase(std::remove(before.begin(), before.end(), kExport.target), before.end());
                EXPECT_EQ(after, before) << "a temporary file was left";
                if (HasFailure())
                    return;
            }
        }
    }
}

} // namespace
