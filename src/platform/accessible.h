#pragma once

// What assistive technologies read of Kavoru's windows, set on GTK's own
// accessibility objects (ATK) of the windows' native widgets.

#include <wx/string.h>

class wxDialog;
class wxStaticText;
class wxWindow;

namespace drawing
{
struct Drawing;
}

// The name a screen reader announces for the window.
void SetAccessibleName(wxWindow& window, const wxString& name);

// The control is announced by its visible label, without the trailing colon.
void NameAfterLabel(wxWindow& control, const wxStaticText& label);

// The window's description, replaced only when it changes: each change is
// sent to the screen reader.
void SetAccessibleDescription(wxWindow& window, const wxString& description);

// GTK reports every top-level window as a frame.
void ReportAsDialog(wxDialog& dialog);

// The drawing in words, in drawing order: each triangle's name, colour and
// thickness, then the background colour.
wxString DescribeDrawing(const drawing::Drawing& drawing);
