#pragma once

class wxDialog;

// With OK as its only button, a wxWidgets 3.2 dialog takes its close box and
// the Escape key for OK. This makes both end the dialog with wxID_CANCEL, so
// that closing it applies nothing.
void CancelOnCloseAndEscape(wxDialog& dialog);
