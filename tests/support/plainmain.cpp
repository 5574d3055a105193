// The entry point of the test programs that need no display: GoogleTest's
// own, and --source=NAME to run one source file's tests (sourcefilter.h).

#include <gtest/gtest.h>

#include "sourcefilter.h"

int main(int argc, char** argv)
{
    const std::string source = sourcefilter::TakeSourceArgument(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!sourcefilter::SelectSource(source))
        return 1;
    return RUN_ALL_TESTS();
}
