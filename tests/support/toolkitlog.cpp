#include "toolkitlog.h"

#include <cstring>

#include <glib.h>

namespace
{
ToolkitLogWatch* watching = nullptr;
std::vector<std::string>* recording = nullptr;

std::string Field(const GLogField* fields, gsize count, const char* key)
{
    for (gsize i = 0; i < count; ++i)
    {
        if (std::strcmp(fields[i].key, key) == 0 && fields[i].value)
        {
            const auto* text = static_cast<const char*>(fields[i].value);
            return fields[i].length < 0 ? std::string(text)
                                        : std::string(text, static_cast<size_t>(fields[i].length));
        }
    }
    return "";
}

GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (recording && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
        recording->push_back(Field(fields, count, "GLIB_DOMAIN") + ": " + Field(fields, count, "MESSAGE"));
    return g_log_writer_default(level, fields, count, data);
}
} // namespace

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
    watching = previous;
    recording = previous ? &previous->messages : nullptr;
}
