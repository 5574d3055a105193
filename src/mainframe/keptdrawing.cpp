#include "mainframe/keptdrawing.h"

#include <cstdio>
#include <optional>

#include <wx/sizer.h>

#include "drafts/drafts.h"
#include "filemessages/filemessages.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "mainframe/notice.h"
#include "openglcanvas/openglcanvas.h"

namespace
{
// Soon enough that a crash a moment after a change loses nothing, late
// enough that a burst of changes is written once.
constexpr int kKeepDelayMs = 300;

bool NeedsNoCopy(const drawing::Drawing& now, const drawing::Drawing& saved)
{
    return now.triangles.empty() || now == saved;
}
} // namespace

KeptDrawing::KeptDrawing(CMainFrame& frame) : frame(frame) {}

KeptDrawing::~KeptDrawing()
{
    // The window is going: a failure can only be told on standard error.
    if (keeper && timer.IsRunning())
    {
        timer.Stop();
        if (!keeper->Keep(pending))
            std::fputs("kavoru\u00a0: Ce dessin ne peut pas être gardé pour la prochaine fois.\n", stderr);
    }
}

void KeptDrawing::Start(const std::string& folder)
{
    keeper = std::make_unique<drafts::Keeper>(folder);
}

void KeptDrawing::Changed(const drawing::Drawing& now, Change how)
{
    if (!keeper)
        return;
    const bool moved = how == Change::HistoryMove;
    if (moved && keeper->HasLeft(now))
    {
        MoveAway(takenBack);
        keeper->TakeBack(now);
        takenBack = true;
        return;
    }
    if (NeedsNoCopy(now, saved))
    {
        MoveAway(moved && takenBack);
        return;
    }
    pending = now;
    timer.StartOnce(kKeepDelayMs);
}

void KeptDrawing::MoveAway(bool leave)
{
    if (leave)
    {
        WritePending();
        keeper->Leave();
    }
    else
    {
        timer.Stop();
        keeper->Forget();
    }
    takenBack = false;
}

void KeptDrawing::Leaving()
{
    if (notice && noticeAboutDrawing)
        notice->Dismiss();
    if (!keeper)
        return;
    MoveAway(true);
    // The next drawing's own failure is told again.
    failing = false;
}

void KeptDrawing::Saved(const drawing::Drawing& drawing)
{
    saved = drawing;
    if (keeper)
        MoveAway(false);
}

void KeptDrawing::WritePending()
{
    if (timer.IsRunning())
    {
        timer.Stop();
        Write();
    }
}

void KeptDrawing::Write()
{
    const safefile::Result kept = keeper->Keep(pending);
    if (kept)
    {
        failing = false;
        return;
    }
    // Said once, until a copy is written again; the drawing itself is not
    // touched.
    if (failing)
        return;
    failing = true;
    const std::string reason = filemessages::Reason(kept);
    wxString text = wxString::FromUTF8("Ce dessin ne peut pas être gardé pour la prochaine fois.");
    if (!reason.empty())
        text += " " + wxString::FromUTF8(reason);
    std::fprintf(stderr, "kavoru\u00a0: %s\n", text.utf8_str().data());
    ShowNotice(text, true, false);
}

void KeptDrawing::BringBack()
{
    if (!keeper)
        return;
    std::string errors;
    const std::optional<drafts::Taken> taken = keeper->TakeLatest(errors);
    if (!errors.empty())
        std::fputs(errors.c_str(), stderr);
    if (!taken)
        return;
    frame.StartWith(taken->drawing);
    wxString text = wxString::FromUTF8("Voici le dessin non enregistré gardé depuis la dernière fois.");
    const int waiting = keeper->CountWaiting();
    if (waiting == 1)
        text += wxString::FromUTF8(" Un autre attend le prochain démarrage.");
    else if (waiting > 1)
        text += wxString::Format(wxString::FromUTF8(" %d autres attendent les prochains démarrages."), waiting);
    ShowNotice(text, true, true);
}

void KeptDrawing::TellOfWaiting()
{
    if (!keeper)
        return;
    const int waiting = keeper->CountWaiting();
    if (waiting == 0)
        return;
    const wxString where = wxString::FromUTF8(" dans ") + wxString::FromUTF8(keeper->Folder()) +
                           wxString::FromUTF8("\u00a0: démarrez Kavoru sans nom de fichier pour ");
    const wxString text =
        waiting == 1
            ? wxString::FromUTF8("Un dessin non enregistré est gardé") + where + "le retrouver."
            : wxString::Format(wxString::FromUTF8("%d dessins non enregistrés sont gardés"), waiting) + where +
                  "les retrouver.";
    ShowNotice(text, false, false);
}

void KeptDrawing::PutAway()
{
    // A move under way is put down first: it belongs to the drawing put away,
    // not to a change that would be kept after it.
    frame.EndGesture();
    MoveAway(false);
    // As New, in one step that Ctrl-Z takes back.
    wxCommandEvent putAway(wxEVT_MENU, ID_NEW);
    frame.GetEventHandler()->ProcessEvent(putAway);
}

wxString KeptDrawing::GetNoticeText() const
{
    return notice ? notice->GetMessage() : wxString();
}

void KeptDrawing::ShowNotice(const wxString& text, bool aboutDrawing, bool offerPutAway)
{
    if (!notice)
    {
        notice = new Notice(&frame, frame.GetCanvas());
        // The canvas no longer fills the window alone: the notice sits above it.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notice, wxSizerFlags().Expand());
        sizer->Add(frame.GetCanvas(), wxSizerFlags(1).Expand());
        frame.SetSizer(sizer);
    }
    noticeAboutDrawing = aboutDrawing;
    if (offerPutAway)
        notice->ShowMessage(text, wxString::FromUTF8("Écarter ce dessin"), [this] { PutAway(); });
    else
        notice->ShowMessage(text);
}
