// The GUI test programs' entry point: the real toolkit on the X display that
// the environment names. Without one the program fails; it never skips.
// --source=NAME runs one source file's tests (sourcefilter.h).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "guitest.h"
#include "sourcefilter.h"
#include "toolkit.h"
#include "toolkitlog.h"

namespace
{
// A toolkit assertion fails the test that caused it: thrown where that is
// safe, so that the test goes on to its end; on another thread, or while an
// exception is already in flight, a throw would end the program without a
// word, so the assertion is printed and the program ends with a failure, as
// the toolkit's own test runner does.
void AssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    const std::string text =
        wxString::Format("%s:%d in %s: assertion \"%s\" failed: %s", file, line, func, cond, msg)
            .utf8_string();
    const char* unsafe = !wxIsMainThread()            ? "on another thread"
                         : std::uncaught_exceptions() ? "while an exception is in flight"
                                                      : nullptr;
    if (unsafe == nullptr)
        throw ToolkitAssertion(text);
    const std::string test = RunningTest();
    std::fprintf(stderr, "[  FAILED  ] %s: toolkit assertion %s: %s\n", test.empty() ? "(no test)" : test.c_str(),
                 unsafe, text.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

bool ListsTestsOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string source = sourcefilter::TakeSourceArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!sourcefilter::SelectSource(source))
        return 1;
    if (ListsTestsOnly(argc, argv))
        return RUN_ALL_TESTS();

    InstallToolkitLogWriter();
    if (!StartToolkit(argc, argv, "the GUI tests cannot run."))
        return 1;
    wxSetAssertHandler(AssertHandler);

    const int result = RUN_ALL_TESTS();

    StopToolkit();
    return result;
}
