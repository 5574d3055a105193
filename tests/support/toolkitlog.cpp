/*
 * Sends the toolkit's criticals and warnings to the terminal under the running test's name, and
 * turns a critical into a test failure. Write does this for each record GLib hands it and also
 * copies the text to the newest live ToolkitLogWatch. The watches form a stack through two shared
 * pointers, so they must be destroyed in the reverse order of their creation.
 */
#include "toolkitlog.h"

#include <cstdio>
#include <cstring>

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkitfaults.h"

namespace
{
ToolkitLogWatch* watching = nullptr;
std::vector<std::string>* recording = nullptr;

// Gives the first non-null value under the key as text, or an empty string when there is none.
std::string Field(const GLogField* fields, gsize count, const char* key)
{
    for (gsize i = 0; i < count; ++i)
    {
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].value)
        {
            const auto* text = static_cast<const char*>(fields[i].value);
            // GLib marks a nul-terminated value with a negative length; otherwise the length
            // counts the bytes and no terminator may be assumed.
            return fields[i].length < 0 ? std::string(text)
                                        : std::string(text, static_cast<size_t>(fields[i].length));
        }
    }
    return "";
}

GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    const bool critical = (level & G_LOG_LEVEL_CRITICAL) != 0;
    // Other levels, G_LOG_LEVEL_ERROR included, keep GLib's usual handling and are never recorded.
    if (!critical && !(level & G_LOG_LEVEL_WARNING))
        return g_log_writer_default(level, fields, count, data);

    const std::string domain = Field(fields, count, "GLIB_DOMAIN");
    const std::string message = Field(fields, count, "MESSAGE");
    if (recording)
        recording->push_back(domain + ": " + message);
    const std::string test = RunningTest();
    // Domain "Gtk" with a critical gives "Gtk-CRITICAL"; without a domain it is plain "CRITICAL".
    const std::string what = (domain.empty() ? "" : domain + "-") + (critical ? "CRITICAL" : "WARNING");
    std::fprintf(stderr, "[%s] %s **: %s\n", test.empty() ? "no test" : test.c_str(), what.c_str(),
                 message.c_str());
    std::fflush(stderr);
    // A critical is a toolkit call made wrongly: the test that made it fails,
    // on whatever thread it was logged.
    if (critical && !test.empty())
    {
        if (const char* why = ToolkitFaultReason(domain, message))
            std::fprintf(stderr, "    (the toolkit's own fault: %s)\n", why);
        else
            ADD_FAILURE() << what << " in " << test << ": " << message;
    }
    return G_LOG_WRITER_HANDLED;
}
} // namespace

std::string RunningTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "";
}

void InstallToolkitLogWriter()
{
    g_log_set_writer_func(Write, nullptr, nullptr);
}

ToolkitLogWatch::ToolkitLogWatch() : previous(watching)
{
    watching = this;
    recording = &messages;
}

ToolkitLogWatch::~ToolkitLogWatch()
{
    // The outer watch resumes here, without the messages logged while the inner one lived.
    watching = previous;
    recording = previous ? &previous->messages : nullptr;
}
