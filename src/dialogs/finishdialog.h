#pragma once

class wxDialog;
class wxSizer;

// With OK as its only button, a wxWidgets 3.2 dialog takes its close box and
// the Escape key for OK. This makes both end the dialog with wxID_CANCEL, so
// that closing it applies nothing.
void CancelOnCloseAndEscape(wxDialog& dialog);

// How every dialog ends its construction: `sizer` becomes its sizer, the
// dialog takes exactly the size its contents need and cannot be made
// smaller, its close box and Escape cancel it, and screen readers know it
// as a dialog.
void FinishDialog(wxDialog& dialog, wxSizer* sizer);
