#include "platform/desktopidentity.h"

#include <gtk/gtk.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "platform/datafolder.h"

namespace
{
constexpr char kDesktopId[] = "fr.kavoru.Kavoru";

// The icon's bitmaps in the installation's hicolor theme folder
// (share/icons/hicolor/SIZE/apps/), each size once.
GList* InstalledIcons()
{
    wxFileName theme = wxFileName::DirName(InstalledDataFolder() + "/../icons/hicolor");
    theme.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxDir folder(theme.GetPath());
    GList* icons = nullptr;
    wxString size;
    for (bool more = folder.IsOpened() && folder.GetFirst(&size, wxEmptyString, wxDIR_DIRS); more;
         more = folder.GetNext(&size))
    {
        const wxFileName file(theme.GetPath() + wxFILE_SEP_PATH + size + "/apps",
                              wxString(kDesktopId) + ".png");
        if (!file.FileExists())
            continue;
        GdkPixbuf* icon = gdk_pixbuf_new_from_file(file.GetFullPath().fn_str(), nullptr);
        if (icon)
            icons = g_list_prepend(icons, icon);
    }
    return icons;
}
} // namespace

void NameTheProgram()
{
    g_set_prgname(kDesktopId);
    // The name that GTK shows for the program, in the recent files' record.
    g_set_application_name("Kavoru");
}

void SetWindowIcon()
{
    // GTK gives the default icon to the windows realized from now on; the
    // windows already on screen get it one by one.
    GList* windows = gtk_window_list_toplevels();
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kDesktopId))
    {
        gtk_window_set_default_icon_name(kDesktopId);
        for (GList* w = windows; w; w = w->next)
            gtk_window_set_icon_name(GTK_WINDOW(w->data), kDesktopId);
    }
    else if (GList* icons = InstalledIcons())
    {
        gtk_window_set_default_icon_list(icons);
        for (GList* w = windows; w; w = w->next)
            gtk_window_set_icon_list(GTK_WINDOW(w->data), icons);
        g_list_free_full(icons, g_object_unref);
    }
    g_list_free(windows);
}
