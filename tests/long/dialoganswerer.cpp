/*
 * Draws the random user's reply to each modal dialog from run.answers and carries it out on the
 * dialog's own controls. Answer sorts dialogs by class: choosers and message boxes go to the file
 * oracle, an unexpected class fails the run, and the program's own are answered at once or handed
 * to ActInside once on screen. ChangeControls and ManageTriangles serve both ways. Choices are
 * noted in the run as they are made, so a failure can be read back from its last actions. An added
 * or removed draw shifts the later ones for the same seed.
 */
#include "dialoganswerer.h"

#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/dialogids.h"
#include "dialogs/thickness.h"
#include "fileoracle.h"
#include "guitest.h"
#include "mainframe/mainframe.h"
#include "randomrun.h"

namespace
{
// The id must belong to a button in this dialog: the cast is unchecked and the result is
// dereferenced.
wxButton& Button(wxDialog& dialog, int id)
{
    return *static_cast<wxButton*>(dialog.FindWindow(id));
}

// UTF-8 text, read back with FromUTF8. The literal is split before its last "e" because a hex
// escape takes in every hex digit that follows, and "e" is one.
const std::vector<const char*> kNames = {
    "", "a", "deux mots", "  ", "\xC3\x89toile dor\xC3\xA9" "e", "x_y", "Triangle_1",
    "un nom bien plus long que la liste", "tab\there", "-12", "#"};
// A colour component, often at one end of its range.
int Component(Random& random)
{
    // Kinds 0 and 1 out of five give the two ends, so at least two draws in five are 0 or 255;
    // kinds 2 to 4 draw from the whole range.
    const int kind = Uniform(random, 0, 4);
    return kind == 0 ? 0 : kind == 1 ? 255 : Uniform(random, 0, 255);
}
} // namespace

DialogAnswerer::DialogAnswerer(RandomRun& run, FileOracle& files) : run(run), files(files) {}

// Answers a dialog at once, as the user would have, or lets it come on
// screen and answers it there for real.
ModalDriver::Answer DialogAnswerer::Answer(wxDialog& dialog)
{
    // Counts file choosers, message boxes and unexpected dialogs too, since it comes before the
    // sorting.
    ++run.dialogsAnswered;
    const std::string title = dialog.GetTitle().utf8_string();
    run.CheckInvariants("as \"" + title + "\" opened");
    if (auto* d = dynamic_cast<wxFileDialog*>(&dialog))
        return ModalDriver::Answer::Now(files.AnswerFileDialog(*d));
    if (auto* d = dynamic_cast<wxMessageDialog*>(&dialog))
        return ModalDriver::Answer::Now(files.AnswerMessage(*d));
    // A dialog class the program gains must be added here, or its first appearance fails the run.
    const bool ours = dynamic_cast<EpaisseurDialog*>(&dialog) ||
                      dynamic_cast<CouleurDialog*>(&dialog) ||
                      dynamic_cast<TriPropDialog*>(&dialog) ||
                      dynamic_cast<TrianglesDialog*>(&dialog) ||
                      dynamic_cast<VersionDialog*>(&dialog);
    if (!ours)
    {
        // The dialog still needs a code to end with, so that the step can finish and the run
        // report its failure.
        run.Fail("unexpected dialog \"" + title + "\"");
        return ModalDriver::Answer::Now(wxID_CANCEL);
    }
    // One dialog in five. The lambda keeps this and runs later, so the answerer must outlive the
    // dialog.
    if (Chance(run.answers, 0.2))
    {
        run.Note("  \"" + title + "\" comes on screen");
        return ModalDriver::Answer::OnScreen([this](wxDialog& shown) { ActInside(shown); });
    }
    const int how = Uniform(run.answers, 0, 2); // close box, OK, OK after changes
    // The management dialog skips this exit even when 0 is drawn: its actions come first, and its
    // own draw below then decides between OK and the close box.
    if (how == 0 && !dynamic_cast<TrianglesDialog*>(&dialog))
    {
        run.Note("  \"" + title + "\": close box");
        return ModalDriver::Answer::Now(wxID_CANCEL);
    }
    if (how == 2)
        ChangeControls(dialog);
    // False for onScreen: a dialog answered at once is not running modally, and testing IsModal
    // would end the loop before its first action.
    if (auto* d = dynamic_cast<TrianglesDialog*>(&dialog))
    {
        ManageTriangles(*d, false);
        const bool ok = Chance(run.answers, 0.5);
        run.Note(std::string("  \"") + title + "\": " + (ok ? "OK" : "close box"));
        return ModalDriver::Answer::Now(ok ? wxID_OK : wxID_CANCEL);
    }
    run.Note("  \"" + title + "\": OK");
    // This dialog's code is the thickness itself, not wxID_OK. Without changes it is the value the
    // slider already had.
    if (auto* d = dynamic_cast<EpaisseurDialog*>(&dialog))
        return ModalDriver::Answer::Now(d->GetItemSlider()->GetValue());
    return ModalDriver::Answer::Now(wxID_OK);
}

// The user moves sliders and types, each change maybe.
void DialogAnswerer::ChangeControls(wxDialog& dialog)
{
    std::ostringstream what;
    // Each slider moves with a chance of 0.7, on its own. The note reads all three back from the
    // controls, so it shows the resulting colour even if none moved.
    const auto colour = [&](wxSlider* r, wxSlider* g, wxSlider* b) {
        for (wxSlider* s : {r, g, b})
        {
            if (Chance(run.answers, 0.7))
                s->SetValue(Component(run.answers));
        }
        what << " colour " << r->GetValue() << "," << g->GetValue() << "," << b->GetValue();
    };
    if (auto* d = dynamic_cast<EpaisseurDialog*>(&dialog))
    {
        d->GetItemSlider()->SetValue(Uniform(run.answers, kMinThickness, kMaxThickness));
        what << " thickness " << d->GetItemSlider()->GetValue();
    }
    else if (auto* d = dynamic_cast<CouleurDialog*>(&dialog))
    {
        colour(d->GetItemRouge(), d->GetItemVert(), d->GetItemBleu());
    }
    else if (auto* d = dynamic_cast<TriPropDialog*>(&dialog))
    {
        if (Chance(run.answers, 0.6))
        {
            d->GetItemNom()->SetValue(wxString::FromUTF8(Pick(run.answers, kNames)));
            what << " name \"" << d->GetItemNom()->GetValue().utf8_string() << "\"";
        }
        if (Chance(run.answers, 0.6))
        {
            d->GetItemSpin()->SetValue(Uniform(run.answers, kMinThickness, kMaxThickness));
            what << " thickness " << d->GetItemSpin()->GetValue();
        }
        colour(d->GetItemRouge(), d->GetItemVert(), d->GetItemBleu());
    }
    // Stays empty for a dialog that matches no branch above, such as TrianglesDialog.
    if (!what.str().empty())
        run.Note("  changes:" + what.str());
}

// A few actions in the management dialog, each followed by the checks:
// the invariants, and the list showing the scene's names in order.
void DialogAnswerer::ManageTriangles(TrianglesDialog& dialog, bool onScreen)
{
    wxListBox& list = *dialog.GetItemList();
    const int count = Uniform(run.answers, 1, 6);
    // On screen, the dialog may have been closed by a key meanwhile.
    for (int i = 0; i < count && (!onScreen || dialog.IsModal()); ++i)
    {
        // Counted afresh each turn, since a deletion shortens the list and an old count could
        // select an entry that is gone.
        const int entries = static_cast<int>(list.GetCount());
        std::vector<int> buttons;
        for (int id : {ID_BTN_TRI_PROP, ID_BTN_TRI_UP, ID_BTN_TRI_DOWN, ID_BTN_TRI_SUPPR})
        {
            // A user cannot press a greyed button. The state is read each turn because the
            // previous action may have changed it.
            if (Button(dialog, id).IsEnabled())
                buttons.push_back(id);
        }
        // Kinds 2 and 3 press a button. Kinds 0 and 1 do so too when the list is empty, and with
        // no button enabled the turn only runs the checks.
        const int kind = Uniform(run.answers, 0, 3);
        if (kind == 0 && entries > 0)
        {
            const int entry = Uniform(run.answers, 0, entries - 1);
            run.Note("  selects entry " + std::to_string(entry));
            SelectEntry(list, entry);
        }
        else if (kind == 1 && entries > 0)
        {
            const int entry = Uniform(run.answers, 0, entries - 1);
            run.Note("  double-clicks entry " + std::to_string(entry));
            SelectEntry(list, entry);
            // The entry is selected first, as a real double click leaves it. ProcessEvent returns
            // only after the handler, so a dialog the handler runs modally has been answered
            // before the checks below.
            wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list.GetId());
            event.SetEventObject(&list);
            event.SetInt(entry);
            list.GetEventHandler()->ProcessEvent(event);
        }
        else if (!buttons.empty())
        {
            const int id = Pick(run.answers, buttons);
            run.Note("  presses " + Button(dialog, id).GetLabel().utf8_string());
            PressButton(Button(dialog, id));
        }
        run.CheckInvariants("in Gestion des triangles");
        run.SawDrawing(); // each action is a change of its own
        CheckList(list);
    }
}

// Compares both sides as one string: names A and B give "A;B;", and a wrong order gives "B;A;".
// The separator makes an entry count even when its name is empty.
void DialogAnswerer::CheckList(wxListBox& list)
{
    std::ostringstream shown, scene;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        shown << list.GetString(i).utf8_string() << ";";
    for (int i = 0; i < run.frame->GetNumTri(); ++i)
        scene << run.frame->GetTriangle(i)->GetNom().utf8_string() << ";";
    if (shown.str() != scene.str())
        run.Fail("the management list shows \"" + shown.str() + "\" for the scene's \"" +
             scene.str() + "\"");
}

// Runs while the dialog is on screen: changes first, then one of four ways to end it.
void DialogAnswerer::ActInside(wxDialog& dialog)
{
    if (Chance(run.answers, 0.5))
        ChangeControls(dialog);
    if (auto* d = dynamic_cast<TriPropDialog*>(&dialog); d && Chance(run.answers, 0.4))
    {
        // A name typed for real into its field.
        static const std::vector<const char*> typed = {"nom tape", "abc", "x y z"};
        const char* text = Pick(run.answers, typed);
        run.Note(std::string("  types \"") + text + "\"");
        // With the old name selected, the typed text replaces it. Simulated keys go to whatever
        // has the focus, so the focus must have settled before typing, and the keys must have
        // arrived before the dialog is ended.
        d->GetItemNom()->SetFocus();
        d->GetItemNom()->SelectAll();
        if (!Settle())
            run.Fail("the toolkit never settled after the name field took the focus");
        wxUIActionSimulator().Text(text);
        if (!Settle())
            run.Fail("the toolkit never settled after the typed name");
    }
    if (auto* d = dynamic_cast<TrianglesDialog*>(&dialog))
        ManageTriangles(*d, true);
    // The actions above may already have closed the dialog, and then there is nothing left to
    // click or close.
    if (!dialog.IsModal())
        return;
    switch (Uniform(run.answers, 0, 3))
    {
    case 0:
        run.Note("  clicks OK for real");
        ClickForReal(*dialog.FindWindow(wxID_OK));
        break;
    case 1:
        run.Note("  types Escape");
        TypeEscape(dialog);
        break;
    case 2:
        run.Note("  close box");
        SendCloseBox(dialog);
        break;
    default:
        run.Note("  presses OK");
        PressButton(Button(dialog, wxID_OK));
        break;
    }
}

