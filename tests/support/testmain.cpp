// The GUI test programs' entry point: the real toolkit on the X display that
// the environment names. Without one the program fails; it never skips.

#include <cstring>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include "guitest.h"
#include "toolkit.h"
#include "toolkitlog.h"

namespace
{
void ThrowingAssertHandler(const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg)
{
    const wxString text = wxString::Format("%s:%d in %s: assertion \"%s\" failed: %s", file,
                                           line, func, cond, msg);
    throw ToolkitAssertion(text.utf8_string());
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
    ::testing::InitGoogleTest(&argc, argv);
    if (ListsTestsOnly(argc, argv))
        return RUN_ALL_TESTS();

    InstallToolkitLogWriter();
    if (!StartToolkit(argc, argv, "the GUI tests cannot run."))
        return 1;
    wxSetAssertHandler(ThrowingAssertHandler);

    const int result = RUN_ALL_TESTS();

    StopToolkit();
    return result;
}
