// The GUI test programs' answer to a toolkit assertion: a failure of the test
// that caused it, wherever it comes from, never a silent end.

#include <thread>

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
