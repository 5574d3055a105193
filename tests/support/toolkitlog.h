#pragma once

// The toolkit's own complaints (GLib's log: Gtk-CRITICAL, GLib-GObject
// warnings and the like). Each is printed with the name of the test that was
// running; a critical fails that test, unless it is one of the toolkit's own
// faults (toolkitfaults.h).

#include <string>
#include <vector>

// Routes GLib's log through that writer. Once, before the toolkit starts.
void InstallToolkitLogWriter();

// The running test's name, "Suite.Name"; empty between tests.
std::string RunningTest();

// Keeps the criticals and warnings logged while it lives, for tests that
// must cause none at all.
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
