#include "platform/recentfiles.h"

#include <gtk/gtk.h>

#include <sys/stat.h>

namespace
{
// How long the name as typed is watched for: the chooser adds it once it has
// asked the file system about it, which takes a moment, not seconds.
constexpr guint kWatchSeconds = 10;

// The name as typed that the list should lose; one at a time, the last
// save's.
struct Watch
{
    std::string uri;
    std::string path;
    gulong handler = 0;
    guint timeout = 0;
};

Watch watch;

bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Removes the name as typed from the list once it is there; true when done.
bool RemoveTyped(GtkRecentManager* manager)
{
    if (Exists(watch.path))
        return false;
    // Not has_item, which complains of a list not read yet.
    GtkRecentInfo* listed = gtk_recent_manager_lookup_item(manager, watch.uri.c_str(), nullptr);
    if (!listed)
        return false;
    gtk_recent_info_unref(listed);
    return gtk_recent_manager_remove_item(manager, watch.uri.c_str(), nullptr);
}

void StopWatching()
{
    if (watch.handler)
        g_signal_handler_disconnect(gtk_recent_manager_get_default(), watch.handler);
    if (watch.timeout)
        g_source_remove(watch.timeout);
    watch.handler = 0;
    watch.timeout = 0;
}

void OnChanged(GtkRecentManager* manager, gpointer)
{
    if (RemoveTyped(manager))
        StopWatching();
}

gboolean OnTimeout(gpointer)
{
    // The source goes as this returns.
    watch.timeout = 0;
    StopWatching();
    return G_SOURCE_REMOVE;
}

std::string Uri(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}
} // namespace

void RecordSavedUnder(const std::string& typed, const std::string& written)
{
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    const std::string writtenUri = Uri(written);
    if (!writtenUri.empty())
        gtk_recent_manager_add_item(manager, writtenUri.c_str());
    StopWatching();
    watch.uri = Uri(typed);
    watch.path = typed;
    if (watch.uri.empty() || RemoveTyped(manager))
        return;
    watch.handler = g_signal_connect(manager, "changed", G_CALLBACK(OnChanged), nullptr);
    watch.timeout = g_timeout_add_seconds(kWatchSeconds, OnTimeout, nullptr);
}
