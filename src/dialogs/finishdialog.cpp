#include "dialogs/finishdialog.h"

#include <wx/dialog.h>
#include <wx/sizer.h>

#include "platform/accessible.h"

void CancelOnCloseAndEscape(wxDialog& dialog)
{
    // The close box (and the system menu) now ends with wxID_CANCEL...
    dialog.SetEscapeId(wxID_CANCEL);
    // ...but, with no Cancel button, Escape would then do nothing: make it
    // close the dialog the same way.
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& key) {
        if (key.GetKeyCode() == WXK_ESCAPE)
            dialog.Close();
        else
            key.Skip();
    });
}

void FinishDialog(wxDialog& dialog, wxSizer* sizer)
{
    dialog.SetAutoLayout(true);
    dialog.SetSizer(sizer);
    sizer->Fit(&dialog);
    sizer->SetSizeHints(&dialog);
    CancelOnCloseAndEscape(dialog);
    ReportAsDialog(dialog);
}
