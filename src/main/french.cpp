#include "main/french.h"

#include <clocale>
#include <cstdlib>

#include <wx/translation.h>

void UseFrench()
{
    // wxWidgets reads its catalog itself, whatever the C library's locale.
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_FRENCH);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);

    // GTK translates through gettext, which takes the language from
    // LANGUAGE unless the messages locale is "C" or "POSIX": and wxWidgets
    // keeps GTK from adopting the user's locale, so it is "C". A French
    // locale may not exist on the machine; C.UTF-8 always does on Debian
    // (libc-bin), and names no language of its own. Failing that (a LOCPATH
    // without it), the user's own locale serves as well, LANGUAGE winning.
    setenv("LANGUAGE", "fr", 1);
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8"))
        std::setlocale(LC_MESSAGES, "");
}
