// The GUI test programs' entry point: the real toolkit on the X display that
// the environment names. Without one the program fails; it never skips.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "guitest.h"
#include "main/french.h"

namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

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

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::fprintf(stderr, "No X display (DISPLAY is not set): the GUI tests cannot run.\n");
        return 1;
    }
    wxApp::SetInstance(new TestApp);
    // In French, as the program: its start-up does the same before the toolkit starts.
    UseFrench();
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "The toolkit could not start on display %s.\n", display);
        return 1;
    }
    wxSetAssertHandler(ThrowingAssertHandler);
    // Log messages go to standard error rather than to message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    const int result = RUN_ALL_TESTS();

    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
