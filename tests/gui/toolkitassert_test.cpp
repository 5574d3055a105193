// The GUI test programs' answer to a toolkit assertion or a GTK critical: a
// failure of the test that caused it, wherever it comes from, never a silent
// end.

#include <thread>

#include <gtest/gtest-spi.h>
#include <gtk/gtk.h>
#include <wx/debug.h>

#include "guitest.h"

TEST(ToolkitAssertions, OnTheMainThreadFailTheTestThatCausedThem)
{
    EXPECT_THROW(wxFAIL_MSG("pour voir"), ToolkitAssertion);
}

TEST(ToolkitAssertionsDeathTest, ElsewhereArePrintedAndEndTheProgramWithAFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::thread([] { wxFAIL_MSG("depuis un autre fil"); }).join(), ::testing::ExitedWithCode(1),
                "ToolkitAssertionsDeathTest.ElsewhereArePrintedAndEndTheProgramWithAFailure: toolkit "
                "assertion on another thread: .*depuis un autre fil");
    EXPECT_EXIT(
        {
            try
            {
                struct Unwinding
                {
                    ~Unwinding() { wxFAIL_MSG("pendant une exception"); }
                } unwinding;
                throw 1;
            }
            catch (int)
            {
            }
        },
        ::testing::ExitedWithCode(1), "while an exception is in flight: .*pendant une exception");
}

// A GTK critical is a toolkit call made wrongly: it fails the test that made
// it, named in the failure, whichever thread logged it.
TEST(ToolkitCriticals, FailTheTestThatLoggedThem)
{
    EXPECT_NONFATAL_FAILURE(gtk_widget_show(nullptr),
                            "Gtk-CRITICAL in ToolkitCriticals.FailTheTestThatLoggedThem: gtk_widget_show: assertion");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { gtk_widget_hide(nullptr); }).join(),
                                           "Gtk-CRITICAL in ToolkitCriticals.FailTheTestThatLoggedThem: "
                                           "gtk_widget_hide: assertion");
}

// A warning only says which test it came in.
TEST(ToolkitWarnings, ArePrintedWithTheTestsName)
{
    ::testing::internal::CaptureStderr();
    g_log("Gtk", G_LOG_LEVEL_WARNING, "pour voir");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[ToolkitWarnings.ArePrintedWithTheTestsName] Gtk-WARNING **: pour voir\n");
}
