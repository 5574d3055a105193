// "Imprimer…": the drawing's picture printed through wxWidgets' printing,
// which on GTK is GTK's own print dialog and a Cairo context per page.

#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>

#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/print.h>

#include <cairo.h>

#include "export/render.h"
#include "mainframe/mainframe.h"
#include "pictureout/pictureout.h"
#include "platform/french.h"

namespace
{
// One page: the picture as the export paints it, through the same painter,
// fitted to the page's printable area with its proportions kept, centred.
class DrawingPrintout : public wxPrintout
{
public:
    DrawingPrintout(const drawing::Drawing& drawing, wxGtkPrinter& printer)
        : wxPrintout("Kavoru"), drawing(drawing), view(PictureView(drawing)), printer(printer)
    {
    }

    bool HasPage(int page) override { return page == 1; }

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override
    {
        *minPage = *maxPage = *pageFrom = *pageTo = 1;
    }

    bool OnPrintPage(int) override
    {
        auto* const cr = static_cast<cairo_t*>(GetDC()->GetHandle());
        GtkPrintContext* const context = printer.GetPrintContext();
        if (!cr || !context)
            return false;
        // The DC's units: the printer's dots, from the paper's top-left
        // corner. GTK gives the printable area in points.
        int dotsPerInch = 0;
        GetPPIPrinter(&dotsPerInch, &dotsPerInch);
        const double dots = dotsPerInch / 72.0;
        GtkPageSetup* const setup = gtk_print_context_get_page_setup(context);
        const double left = gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS) * dots;
        const double top = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS) * dots;
        const double width = gtk_page_setup_get_page_width(setup, GTK_UNIT_POINTS) * dots;
        const double height = gtk_page_setup_get_page_height(setup, GTK_UNIT_POINTS) * dots;
        const double scale = std::min(width / view.width, height / view.height);
        cairo_save(cr);
        cairo_translate(cr, left + (width - view.width * scale) / 2, top + (height - view.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_rectangle(cr, 0, 0, view.width, view.height);
        cairo_clip(cr);
        exportimage::Render(cr, drawing, view, false);
        cairo_restore(cr);
        return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }

private:
    const drawing::Drawing drawing;
    const exportimage::View view;
    wxGtkPrinter& printer;
};

// What wxWidgets would log while printing, kept for the error box.
class KeptLog : public wxLog
{
public:
    wxString text;

protected:
    // The message itself, without the time and level that a log line adds.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            text += (text.empty() ? "" : " ") + message;
    }
};

// GTK's "Imprimer dans un fichier" proposes NAME.pdf in the folder given.
void ProposeFile(wxPrintData& data, const wxString& folder, const wxString& name)
{
    data.ConvertToNative();
    auto* const native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintSettings* const settings = native ? native->GetPrintConfig() : nullptr;
    if (!settings)
        return;
    // The folder as the file system names it, the name as UTF-8 text.
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder.fn_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.utf8_str());
}
} // namespace

void PictureOut::Print()
{
    frame.UnDraw();
    LoadToolkitFrench();
    wxPrintDialogData data;
    ProposeFile(data.GetPrintData(), StartFolder(), PictureStem());
    wxGtkPrinter printer(&data);
    DrawingPrintout printout(frame.GetDrawing(), printer);
    auto* const kept = new KeptLog;
    wxLog* const before = wxLog::SetActiveTarget(kept);
    const bool printed = printer.Print(&frame, &printout, true);
    wxLog::SetActiveTarget(before);
    const wxString why = kept->text;
    delete kept;
    if (!printed && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        ShowPrintError(why);
}

void PictureOut::ShowPrintError(const wxString& why)
{
    wxString text = wxString::FromUTF8("Le dessin n'a pas pu être imprimé.");
    if (!why.empty())
        text += " " + why;
    frame.ShowFileError(text);
}
