#include "platform/french.h"

#include <gdk/gdk.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>

#include <wx/intl.h>
#include <wx/translation.h>

namespace
{
// GTK 3's catalog of property names and descriptions (its own catalog,
// "gtk30", holds every text that it shows).
constexpr char kPropertiesDomain[] = "gtk30-properties";

// A folder that can hold no catalog, so that gettext gives up at once.
constexpr char kNoCatalogs[] = "/dev/null";

void OnDisplayOpened(GdkDisplayManager*, GdkDisplay*, gpointer)
{
    // GTK bound its domains while it started, just before opening the
    // display; the properties' domain is bound away again, before GTK sets
    // up its settings and widget classes for this display.
    bindtextdomain(kPropertiesDomain, kNoCatalogs);
    // gettext takes the language from LANGUAGE unless the messages locale
    // is "C" or "POSIX": and wxWidgets keeps GTK from adopting the user's
    // locale, so it is "C" until here, which has GTK start up without
    // looking a text up. A French locale may not exist on the machine;
    // C.UTF-8 always does on Debian (libc-bin), and names no language of its
    // own. Failing that (a LOCPATH without it), the user's own locale serves
    // as well, LANGUAGE winning.
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8"))
        std::setlocale(LC_MESSAGES, "");
}
} // namespace

void UseFrench()
{
    setenv("LANGUAGE", "fr", 1);
    g_signal_connect(gdk_display_manager_get(), "display-opened", G_CALLBACK(OnDisplayOpened),
                     nullptr);
}

void LoadToolkitFrench()
{
    if (wxTranslations::Get())
        return;
    // wxWidgets reads its catalog itself, whatever the C library's locale.
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_FRENCH);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);
}
