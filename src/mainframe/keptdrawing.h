#pragma once

#include <memory>
#include <string>

#include <wx/string.h>
#include <wx/timer.h>

#include "drawing/drawing.h"

class CMainFrame;
class Notice;
namespace drafts
{
class Keeper;
}

// The drawing that outlives the window: its copy in the user's state folder,
// written soon after each change while the drawing is not saved, the drawing
// brought back at the next start, and the notice that tells of them.
//
// No way of leaving the window loses a drawing not saved: closing or a kill
// leaves its copy for the next start, and so do New and Open, which ask
// nothing. Only "Écarter ce dessin", saving, and the person's own changes
// that empty the drawing remove a copy.
class KeptDrawing
{
public:
    explicit KeptDrawing(CMainFrame& frame);
    // A copy not yet written is written now; every copy stays for the next
    // start.
    ~KeptDrawing();
    KeptDrawing(const KeptDrawing&) = delete;
    KeptDrawing& operator=(const KeptDrawing&) = delete;

    // From this call on, the drawing is kept in `folder`.
    void Start(const std::string& folder);
    // A start with no drawing named: the latest drawing kept by an earlier
    // run comes back, with a notice that offers to put it away.
    void BringBack();
    // A start with a drawing named: a notice says where kept drawings wait.
    void TellOfWaiting();

    // How the drawing on screen came to be what it is.
    enum class Change
    {
        Edit,        // a change made to it
        HistoryMove, // an undo or a redo
    };
    // Every change ends here. A copy follows the drawing while it differs
    // from the one last saved or opened; an undo or a redo that brings back
    // a drawing that left the window takes its copy back.
    void Changed(const drawing::Drawing& now, Change how);
    // The drawing on screen is about to be replaced (New, Open, a drop): its
    // copy, if any, stays for a later start, and the notice about it goes.
    void Leaving();
    // The drawing is in a file of the user's: no copy is kept of it.
    void Saved(const drawing::Drawing& drawing);

    // The notice above the canvas; null until one is shown.
    Notice* GetNotice() const { return notice; }
    // What the notice says, while it is shown; empty otherwise.
    wxString GetNoticeText() const;

private:
    class WriteTimer : public wxTimer
    {
    public:
        explicit WriteTimer(KeptDrawing& owner) : owner(owner) {}
        void Notify() override { owner.Write(); }

    private:
        KeptDrawing& owner;
    };

    void Write();
    // Writes the copy still waiting for its timer, if any.
    void WritePending();
    // The copy stops following the drawing on screen: left for a later
    // start, or removed.
    void MoveAway(bool leave);
    void PutAway();
    // A notice `aboutDrawing` speaks of the drawing on screen and goes with it.
    void ShowNotice(const wxString& text, bool aboutDrawing, bool offerPutAway);

    CMainFrame& frame;
    std::unique_ptr<drafts::Keeper> keeper;
    WriteTimer timer{*this};
    // The drawing that the timer will write.
    drawing::Drawing pending;
    // The drawing as last saved or opened: no copy is kept of it.
    drawing::Drawing saved;
    // Set once a copy could not be written, so that it is said once.
    bool failing = false;
    // The copy on file was taken back from those left: moved away from again
    // by an undo or a redo, it is left again, not removed.
    bool takenBack = false;
    Notice* notice = nullptr;
    bool noticeAboutDrawing = false;
};
