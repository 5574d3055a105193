#include "mainframe/helpcontroller.h"

#include <gtk/gtk.h>

#include <algorithm>

#include <wx/display.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/notebook.h>
#include <wx/splitter.h>

namespace
{
// The width that the notebook needs to show all its tabs side by side: GTK
// would otherwise hide the last ones behind scroll arrows ("Table des
// matières", "Index" and "Chercher" take more room than the toolkit's
// default navigation panel).
int WidthForAllTabs(wxNotebook& notebook)
{
    GtkNotebook* widget = GTK_NOTEBOOK(notebook.GetHandle());
    gtk_notebook_set_scrollable(widget, FALSE);
    int width = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(widget), &width, nullptr);
    gtk_notebook_set_scrollable(widget, TRUE);
    return width;
}

// The pages not shown first keep the tiny size they were made with until
// they are chosen, and GTK then finds the scroll bars of their lists
// allocated below their minimum (a Gtk-CRITICAL in GtkScrollbar at each
// opening): each page is laid out at its best size, which its controls fit.
void LayOutEveryPage(wxNotebook& notebook)
{
    for (size_t i = 0; i < notebook.GetPageCount(); ++i)
    {
        wxWindow* page = notebook.GetPage(i);
        page->SetSize(page->GetBestSize());
        page->Layout();
    }
}

// Widens the navigation panel to `width`, and the window with it, so that
// the page keeps its width, as far as the screen allows.
void WidenNavigation(wxHtmlHelpFrame& frame, wxSplitterWindow& splitter, int width)
{
    const int extra = width - splitter.GetSashPosition();
    if (extra <= 0)
        return;
    const wxRect screen = wxDisplay(&frame).GetClientArea();
    const wxSize size = frame.GetSize();
    frame.SetSize(std::min(size.x + extra, screen.width), size.y);
    splitter.SetSashPosition(width);
    // Where the panel comes back when it is hidden and shown again.
    frame.GetHelpWindow()->GetCfgData().sashpos = width;
}
} // namespace

HelpController::HelpController() : wxHtmlHelpController(wxHF_DEFAULT_STYLE) {}

wxHtmlHelpFrame* HelpController::CreateHelpFrame(wxHtmlHelpData* data)
{
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    wxSplitterWindow* splitter = frame->GetHelpWindow()->GetSplitterWindow();
    auto* notebook = wxDynamicCast(frame->FindWindow(wxID_HTML_NOTEBOOK), wxNotebook);
    if (splitter && notebook)
    {
        LayOutEveryPage(*notebook);
        WidenNavigation(*frame, *splitter, WidthForAllTabs(*notebook));
    }
    return frame;
}
