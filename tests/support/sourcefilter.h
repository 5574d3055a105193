#pragma once

// The test programs are built one per folder of tests, each from all of its
// folder's *_test.cpp, and linked once; CTest still runs each source file's
// tests as a test of its own (its own process, label, time and failure), by
// giving the program --source=NAME, the file's name (keyboard_test.cpp).
// With --gtest_filter as well, the file's tests that the filter selects run.

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sourcefilter
{

// The patterns of a GoogleTest filter, split at ':'.
inline std::vector<std::string> Patterns(const std::string& list)
{
    std::vector<std::string> patterns;
    std::string::size_type start = 0;
    while (start <= list.size())
    {
        const std::string::size_type end = std::min(list.find(':', start), list.size());
        if (end > start)
            patterns.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

// Whether GoogleTest's filter "POSITIVE[-NEGATIVE]" selects the test `name`.
inline bool Selects(const std::string& filter, const std::string& name)
{
    const std::string::size_type dash = filter.find('-');
    std::vector<std::string> positive = Patterns(filter.substr(0, dash));
    if (positive.empty())
        positive.push_back("*");
    const std::vector<std::string> negative =
        dash == std::string::npos ? std::vector<std::string>() : Patterns(filter.substr(dash + 1));
    const auto matches = [&](const std::vector<std::string>& patterns) {
        for (const std::string& pattern : patterns)
        {
            if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                return true;
        }
        return false;
    };
    return matches(positive) && !matches(negative);
}

inline std::string BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Takes --source=NAME out of the arguments, if given; call it before
// InitGoogleTest. Empty when not given.
inline std::string TakeSourceArgument(int& argc, char** argv)
{
    static const char kOption[] = "--source=";
    std::string source;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
            source = argv[i] + sizeof kOption - 1;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return source;
}

// After InitGoogleTest: narrows the filter to the tests of `source` (all of
// them when it is empty). False, having said why, when no test of that file
// is selected: a file whose tests never run must not pass.
inline bool SelectSource(const std::string& source)
{
    if (source.empty())
        return true;
    const std::string filter = GTEST_FLAG_GET(filter);
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    std::string selected;
    for (int i = 0; i < tests.total_test_suite_count(); ++i)
    {
        const testing::TestSuite& suite = *tests.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
        {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string name = std::string(suite.name()) + "." + test.name();
            if (BaseName(test.file()) == source && Selects(filter, name))
                selected += (selected.empty() ? "" : ":") + name;
        }
    }
    if (selected.empty())
    {
        std::fprintf(stderr, "No test of %s matches the filter \"%s\".\n", source.c_str(), filter.c_str());
        return false;
    }
    GTEST_FLAG_SET(filter, selected);
    return true;
}

} // namespace sourcefilter
