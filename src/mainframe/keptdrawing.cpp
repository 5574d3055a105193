// The drawing that outlives the window: its copy in the state folder, the
// drawing brought back at the next start, and the notice that tells of it.

#include <cstdio>

#include <wx/infobar.h>
#include <wx/sizer.h>

#include "drafts/drafts.h"
#include "filemessages/filemessages.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// Soon enough that a crash a moment after a change loses nothing, late
// enough that a burst of changes is written once.
constexpr int kKeepDelayMs = 300;
} // namespace

void CMainFrame::KeepDrawings(const std::string& folder)
{
    keeper = std::make_unique<drafts::Keeper>(folder);
}

void CMainFrame::KeepSoon(const drawing::Drawing& now)
{
    if (!keeper)
        return;
    if (now.triangles.empty() || now == saved_drawing)
    {
        keep_timer.Stop();
        keeper->Forget();
        return;
    }
    keep_timer.StartOnce(kKeepDelayMs);
}

void CMainFrame::OnKeepTimer(wxTimerEvent&)
{
    KeepNow();
}

void CMainFrame::KeepPendingNow()
{
    if (keep_timer.IsRunning())
    {
        keep_timer.Stop();
        KeepNow();
    }
}

void CMainFrame::KeepNow()
{
    const safefile::Result kept = keeper->Keep(GetDrawing());
    if (kept)
    {
        keep_failing = false;
        return;
    }
    // Said once, until a copy is written again; the drawing itself is not
    // touched.
    if (keep_failing)
        return;
    keep_failing = true;
    const std::string reason = filemessages::Reason(kept);
    wxString text = wxString::FromUTF8("Ce dessin ne peut pas être gardé pour la prochaine fois.");
    if (!reason.empty())
        text += " " + wxString::FromUTF8(reason);
    std::fprintf(stderr, "kavoru : %s\n", text.utf8_str().data());
    ShowNotice(text, false);
}

void CMainFrame::MarkSaved(const drawing::Drawing& drawing)
{
    saved_drawing = drawing;
    if (!keeper)
        return;
    keep_timer.Stop();
    keeper->Forget();
}

void CMainFrame::BringBackKeptDrawing()
{
    if (!keeper)
        return;
    std::string errors;
    const std::optional<drafts::Taken> taken = keeper->TakeLatest(errors);
    if (!errors.empty())
        std::fputs(errors.c_str(), stderr);
    if (!taken)
        return;
    SetDrawing(taken->drawing);
    MiseAJour();
    // The way back starts from the drawing brought back; putting it away is
    // the first step.
    history.Reset(GetDrawing());
    DrawingChanged();
    wxString text = wxString::FromUTF8("Voici le dessin non enregistré gardé depuis la dernière fois.");
    const int waiting = keeper->CountWaiting();
    if (waiting == 1)
        text += wxString::FromUTF8(" Un autre attend le prochain démarrage.");
    else if (waiting > 1)
        text += wxString::Format(wxString::FromUTF8(" %d autres attendent les prochains démarrages."), waiting);
    ShowNotice(text, true);
}

void CMainFrame::TellOfKeptDrawings()
{
    if (!keeper)
        return;
    const int waiting = keeper->CountWaiting();
    if (waiting == 0)
        return;
    const wxString text =
        (waiting == 1 ? wxString::FromUTF8("Un dessin non enregistré est gardé")
                      : wxString::Format(wxString::FromUTF8("%d dessins non enregistrés sont gardés"), waiting)) +
        wxString::FromUTF8(" dans ") + wxString::FromUTF8(keeper->Folder()) +
        wxString::FromUTF8(" : démarrez Kavoru sans nom de fichier pour le retrouver.");
    ShowNotice(text, false);
}

void CMainFrame::OnPutAway(wxCommandEvent& event)
{
    if (notice)
        notice->Dismiss();
    OnNew(event);
}

wxString CMainFrame::GetNoticeText() const
{
    return notice && notice->IsShown() ? notice_text : wxString();
}

void CMainFrame::ShowNotice(const wxString& text, bool offerPutAway)
{
    if (!notice)
    {
        notice = new wxInfoBar(this);
        notice->SetShowHideEffects(wxSHOW_EFFECT_NONE, wxSHOW_EFFECT_NONE);
        // The canvas no longer fills the window alone: the notice sits above it.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notice, wxSizerFlags().Expand());
        sizer->Add(canvas, wxSizerFlags(1).Expand());
        SetSizer(sizer);
    }
    if (notice->HasButtonId(ID_PUT_AWAY))
        notice->RemoveButton(ID_PUT_AWAY);
    if (offerPutAway)
        notice->AddButton(ID_PUT_AWAY, wxString::FromUTF8("Écarter ce dessin"));
    notice_text = text;
    notice->ShowMessage(text, wxICON_INFORMATION);
    Layout();
}
