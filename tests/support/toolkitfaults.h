#pragma once

// Criticals that the toolkit logs through no fault of Kavoru: GTK's or
// wxWidgets' own, each found and explained. Any other GTK or GLib critical
// fails the test that caused it.

#include <sstream>
#include <string>
#include <vector>

struct ToolkitFault
{
    const char* domain;  // GLib's log domain: "Gtk", "GLib-GObject"...
    const char* message; // a part of the message that only this fault logs
    const char* why;     // whose fault it is, and how it was found
};

// None at present: the GUI, end-to-end and long runs log no critical at all
// (the help window's GtkScrollbar ones were Kavoru's, and are fixed).
inline const std::vector<ToolkitFault> kToolkitFaults = {};

// Why a critical of `domain` saying `message` is the toolkit's own fault;
// null when it is not one of them.
inline const char* ToolkitFaultReason(const std::string& domain, const std::string& message)
{
    for (const ToolkitFault& fault : kToolkitFaults)
    {
        if (domain == fault.domain && message.find(fault.message) != std::string::npos)
            return fault.why;
    }
    return nullptr;
}

// The criticals in a program's standard error, as GLib prints them
// ("(kavoru:123): Gtk-CRITICAL **: 12:00:00.000: ..."), that are not the
// toolkit's own faults.
inline std::vector<std::string> UnlistedCriticals(const std::string& errors)
{
    std::vector<std::string> found;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t mark = line.find("-CRITICAL **: ");
        if (mark == std::string::npos)
            continue;
        const size_t space = line.rfind(' ', mark);
        const size_t start = space == std::string::npos ? 0 : space + 1;
        if (!ToolkitFaultReason(line.substr(start, mark - start), line.substr(mark)))
            found.push_back(line);
    }
    return found;
}
