#pragma once

// The toolkit's own complaints (GLib's log: Gtk-CRITICAL, GLib-GObject
// warnings and the like), for tests that must cause none.

#include <string>
#include <vector>

// Routes GLib's log through a writer that records for the watches below,
// then writes as usual. Once, before the toolkit starts.
void InstallToolkitLogWriter();

// Keeps the criticals and warnings logged while it lives.
class ToolkitLogWatch
{
public:
    ToolkitLogWatch();
    ~ToolkitLogWatch();
    ToolkitLogWatch(const ToolkitLogWatch&) = delete;
    ToolkitLogWatch& operator=(const ToolkitLogWatch&) = delete;

    const std::vector<std::string>& Messages() const { return messages; }

private:
    std::vector<std::string> messages;
    ToolkitLogWatch* previous;
};
