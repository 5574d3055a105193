// The five dialogs' layout, read from the live windows: their controls in
// creation order, their sizers, and every control inside its dialog without
// overlapping another.

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "dialoghooks.h"
#include "dialogtest.h"
#include "dialogs/dialogids.h"
#include "drawingfile/drawingfile.h"
#include "guitest.h"
#include "mainframe/ids.h"
#include "mainframe/mainframe.h"
#include "openglcanvas/openglcanvas.h"
#include "scenesetup.h"

using namespace dialogtest;

namespace
{
// Titles and labels carry accents, as in "Propriétés", so text is converted to UTF-8 explicitly
// rather than through the locale, to compare equal with the narrow strings in kStructures.
std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// One line per control: class, identifier, then what the user sees of it.
std::string DescribeControl(wxWindow& window)
{
    // The class name and identifier come first for any window, so a control of a class with no
    // branch below still yields a line and shows up as a difference in the comparison.
    std::string text = Utf8(window.GetClassInfo()->GetClassName()) + "#" +
                       std::to_string(window.GetId());
    if (auto* label = dynamic_cast<wxStaticText*>(&window))
    {
        text += " '" + Utf8(label->GetLabel()) + "'";
        if (label->HasFlag(wxALIGN_CENTRE_HORIZONTAL))
            text += " centred";
    }
    else if (auto* button = dynamic_cast<wxButton*>(&window))
    {
        text += " '" + Utf8(button->GetLabel()) + "'";
    }
    else if (auto* slider = dynamic_cast<wxSlider*>(&window))
    {
        // For a slider of 1 to 10 with ticks and both kinds of label this builds "wxSlider#10001
        // 1..10 w100 ticks minmax value". Only the width is written, since the height may differ
        // between toolkits.
        text += " " + std::to_string(slider->GetMin()) + ".." + std::to_string(slider->GetMax()) +
                " w" + std::to_string(slider->GetSize().x);
        if (slider->HasFlag(wxSL_VERTICAL))
            text += " vertical";
        if (slider->HasFlag(wxSL_AUTOTICKS))
            text += " ticks";
        if (slider->HasFlag(wxSL_MIN_MAX_LABELS))
            text += " minmax";
        if (slider->HasFlag(wxSL_VALUE_LABEL))
            text += " value";
    }
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(&window))
    {
        text += " " + std::to_string(spin->GetMin()) + ".." + std::to_string(spin->GetMax());
        if (spin->HasFlag(wxSP_ARROW_KEYS))
            text += " arrows";
    }
    else if (auto* list = dynamic_cast<wxListBox*>(&window))
    {
        text += " " + std::to_string(list->GetSize().x) + "x" + std::to_string(list->GetSize().y);
        // wxLB_NEEDED_SB is no bit: the absence of the other two.
        if (list->HasFlag(wxLB_SINGLE))
            text += " single";
        if (list->HasFlag(wxLB_ALWAYS_SB) || list->HasFlag(wxLB_NO_SB))
            text += " fixed-sb";
        if (list->HasFlag(wxLB_SORT))
            text += " sorted";
    }
    else if (auto* field = dynamic_cast<wxTextCtrl*>(&window))
    {
        text += " w" + std::to_string(field->GetSize().x);
        if (field->IsMultiLine())
            text += " multiline";
    }
    return text;
}

// Turns sizer item flags into text such as "ALL|CENTRE". Bits that have no name in the list below
// leave no trace in the text.
std::string DescribeFlags(int flags)
{
    std::string text;
    const auto add = [&](int bits, const char* name) {
        // All the bits of a name must be present, not just one of them: wxLEFT | wxRIGHT fails the
        // wxALL test and comes out as "LEFT|RIGHT".
        if ((flags & bits) == bits)
        {
            text += text.empty() ? "" : "|";
            text += name;
            // Bits already named are removed, so wxALL is not followed by its four sides. The
            // parameter is a copy, so the caller's value is untouched.
            flags &= ~bits;
        }
    };
    // Combined flags must be tried before their parts: with wxLEFT first, wxALL would be spelled
    // out as four sides and "ALL" could never appear.
    add(wxALL, "ALL");
    add(wxLEFT, "LEFT");
    add(wxRIGHT, "RIGHT");
    add(wxTOP, "TOP");
    add(wxBOTTOM, "BOTTOM");
    // wxALIGN_CENTRE is both centring bits together, so it too has to precede the horizontal and
    // vertical ones.
    add(wxALIGN_CENTRE, "CENTRE");
    add(wxALIGN_CENTRE_HORIZONTAL, "CENTRE_H");
    add(wxALIGN_CENTRE_VERTICAL, "CENTRE_V");
    add(wxALIGN_RIGHT, "RIGHT_ALIGN");
    add(wxALIGN_BOTTOM, "BOTTOM_ALIGN");
    add(wxEXPAND, "EXPAND");
    return text.empty() ? "0" : text;
}

// The sizer tree in one line: V(...) or H(...) around its items, each with
// its flags and border, windows named by class and label or identifier.
std::string DescribeSizer(wxSizer& sizer)
{
    // Only a horizontal box sizer gives "H("; anything else, including a sizer that is no box
    // sizer, is written as "V(".
    auto* box = dynamic_cast<wxBoxSizer*>(&sizer);
    std::string text = box && box->GetOrientation() == wxHORIZONTAL ? "H(" : "V(";
    bool first = true;
    for (wxSizerItem* item : sizer.GetChildren())
    {
        text += first ? "" : ", ";
        first = false;
        // Nested sizers are described by recursion, so the parentheses follow the tree. An item
        // that is neither sizer nor window, such as a spacer, adds only its flags and border.
        if (item->IsSizer())
            text += DescribeSizer(*item->GetSizer());
        else if (wxWindow* window = item->GetWindow())
        {
            const wxString label = window->GetLabel();
            // Drops the "wx" prefix: "wxStaticText" becomes "StaticText".
            text += Utf8(window->GetClassInfo()->GetClassName()).substr(2);
            // A text control goes by its identifier even if it reports a label, because on some
            // platforms that label is the text typed in it.
            text += label.empty() || dynamic_cast<wxTextCtrl*>(window)
                        ? "#" + std::to_string(window->GetId())
                        : "'" + Utf8(label) + "'";
        }
        text += ":" + DescribeFlags(item->GetFlag()) + "/" + std::to_string(item->GetBorder());
        // The proportion is written only when it is not zero. No expected string holds one, so an
        // item made stretchable makes the comparison fail.
        if (item->GetProportion() != 0)
            text += " p" + std::to_string(item->GetProportion());
    }
    return text + ")";
}

// What one dialog should look like: the title finds the live window through DialogOf, the controls
// are matched against DescribeControl and the sizers against DescribeSizer. The order of the
// entries in kStructures counts as well, being the order in which the frame must have created the
// dialogs.
struct StructureCase
{
    const char* title;
    std::vector<std::string> controls; // in creation order
    const char* sizers;
};

// The properties dialog's spin control and the sliders' heights are left to
// the toolkit; widths and ranges are the program's.
const StructureCase kStructures[] = {
    {"Version",
     {"wxStaticText#10000 'Version 1.0' centred", "wxButton#5100 'OK'"},
     "V(StaticText'Version 1.0':ALL|CENTRE/5, Button'OK':ALL|CENTRE/5)"},
    {"Epaisseur",
     {"wxStaticText#10000 'Choisir l'épaisseur du trait' centred",
      "wxSlider#10001 1..10 w100 ticks minmax value", "wxButton#5100 'OK'"},
     "V(StaticText'Choisir l'épaisseur du trait':ALL/5, Slider#10001:ALL|CENTRE/2, "
     "Button'OK':ALL|CENTRE/5)"},
    {"Couleur",
     {"wxStaticText#10000 'Choisir les composantes de la couleur' centred",
      "wxStaticText#10000 'Rouge\u00a0: ' centred", "wxStaticText#10000 'Vert\u00a0: ' centred",
      "wxStaticText#10000 'Bleu\u00a0: ' centred", "wxSlider#10008 0..255 w100",
      "wxSlider#10009 0..255 w100", "wxSlider#10010 0..255 w100", "wxButton#5100 'OK'"},
     "V(StaticText'Choisir les composantes de la couleur':ALL/5, "
     "V(H(StaticText'Rouge\u00a0: ':LEFT|RIGHT/5, Slider#10008:LEFT|RIGHT/5):ALL/5, "
     "H(StaticText'Vert\u00a0: ':LEFT|RIGHT/5, Slider#10009:LEFT|RIGHT/16):ALL/5, "
     "H(StaticText'Bleu\u00a0: ':LEFT|RIGHT/5, Slider#10010:LEFT|RIGHT/16):ALL/5):ALL/5, "
     "Button'OK':ALL|CENTRE/5)"},
    {"Gestion des triangles",
     {"wxStaticText#10000 'Liste des triangles' centred", "wxListBox#10003 100x150 single",
      "wxButton#10004 'Propriétés'", "wxButton#10011 'Reculer'", "wxButton#10012 'Avancer'",
      "wxButton#10005 'Supprimer'", "wxButton#5100 'OK'"},
     "H(V(StaticText'Liste des triangles':ALL/5, ListBox#10003:ALL/5):ALL/5, "
     "V(Button'Propriétés':ALL/5, Button'Reculer':ALL/5, Button'Avancer':ALL/5, "
     "Button'Supprimer':ALL/5, Button'OK':ALL/5):ALL|BOTTOM_ALIGN/5)"},
    {"Propriétés du triangle",
     {"wxButton#5100 'OK'", "wxStaticText#10000 'Rouge\u00a0: ' centred",
      "wxStaticText#10000 'Vert\u00a0: ' centred", "wxStaticText#10000 'Bleu\u00a0: ' centred",
      "wxSlider#10008 0..255 w100", "wxSlider#10009 0..255 w100", "wxSlider#10010 0..255 w100",
      "wxStaticText#10000 'Identifiant des triangles' centred", "wxTextCtrl#10006 w100",
      "wxStaticText#10000 'Epaisseur du trait' centred", "wxSpinCtrl#10007 1..10 arrows"},
     "V(H(V(StaticText'Identifiant des triangles':ALL/5, TextCtrl#10006:ALL/5, "
     "StaticText'Epaisseur du trait':ALL/5, SpinCtrl#10007:ALL/5):ALL/5, "
     "V(H(StaticText'Rouge\u00a0: ':LEFT|RIGHT/5, Slider#10008:LEFT|RIGHT/5):ALL/5, "
     "H(StaticText'Vert\u00a0: ':LEFT|RIGHT/5, Slider#10009:LEFT|RIGHT/16):ALL/5, "
     "H(StaticText'Bleu\u00a0: ':LEFT|RIGHT/5, Slider#10010:LEFT|RIGHT/16):ALL/5):ALL|BOTTOM_ALIGN/5)"
     ":ALL|CENTRE/5, Button'OK':ALL|CENTRE/5)"},
};

// Finds a dialog by its title among the five the frame hands out. A null entry is skipped, and the
// result is null when no title matches, so the caller has to check it.
wxDialog* DialogOf(CMainFrame& frame, const std::string& title)
{
    for (wxDialog* dialog : std::initializer_list<wxDialog*>{
             frame.GetDlgVersion(), frame.GetDlgEpaisseur(), frame.GetDlgCouleur(),
             frame.GetDlgTriangles(), frame.GetDlgTriProp()})
    {
        if (dialog && Utf8(dialog->GetTitle()) == title)
            return dialog;
    }
    return nullptr;
}
} // namespace

// Checks the order of the dialogs among the frame's children first, then each dialog against its
// entry in kStructures: window style, controls, sizers, size and the placing of its controls.
TEST_F(DialogsTest, EachDialogHasItsControlsInCreationOrderAndFitsThem)
{
    // Created once each, in this order, before the file dialogs.
    std::vector<std::string> titles, expected;
    // The frame's children come in creation order and include other windows too; the cast keeps
    // the dialogs alone.
    for (wxWindow* child : frame->GetChildren())
    {
        if (auto* dialog = dynamic_cast<wxDialog*>(child))
            titles.push_back(Utf8(dialog->GetTitle()));
    }
    for (const StructureCase& c : kStructures)
        expected.push_back(c.title);
    // Must come before the resize, which would otherwise pad a list that is too short with empty
    // titles. Dialogs created after the five are cut off by it.
    ASSERT_GE(titles.size(), expected.size());
    titles.resize(expected.size());
    EXPECT_EQ(titles, expected);

    for (const StructureCase& c : kStructures)
    {
        SCOPED_TRACE(c.title);
        wxDialog* dialog = DialogOf(*frame, c.title);
        // An assertion and not an expectation, because the pointer is dereferenced from here on.
        ASSERT_NE(dialog, nullptr) << "no dialog with that title";
        EXPECT_EQ(dialog->GetParent(), frame);
        EXPECT_FALSE(dialog->IsShown()) << "hidden between showings";
        EXPECT_TRUE(dialog->HasFlag(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));

        std::vector<std::string> controls;
        // The children are listed in creation order, which is also the default keyboard order, so
        // swapping two controls fails here even if the sizers put them in the same places.
        for (wxWindow* child : dialog->GetChildren())
            controls.push_back(DescribeControl(*child));
        EXPECT_EQ(controls, c.controls);

        ASSERT_NE(dialog->GetSizer(), nullptr);
        EXPECT_EQ(DescribeSizer(*dialog->GetSizer()), c.sizers);

        // Exactly the size its contents need, and no smaller.
        EXPECT_EQ(dialog->GetClientSize(), dialog->GetSizer()->GetMinSize());
        // The minimum size equals the present size, so the dialog cannot be made smaller than its
        // contents.
        EXPECT_EQ(dialog->GetMinSize(), dialog->GetSize());
        // Built from a size alone, the rectangle starts at (0, 0), the origin from which the
        // children's own positions are measured.
        const wxRect client(dialog->GetClientSize());
        for (wxWindow* child : dialog->GetChildren())
        {
            EXPECT_TRUE(client.Contains(child->GetRect()))
                << DescribeControl(*child) << " lies outside the dialog";
            for (wxWindow* other : dialog->GetChildren())
            {
                // A control always intersects itself, so it is skipped. Each pair is looked at
                // from both sides, which is harmless.
                if (other != child)
                {
                    EXPECT_FALSE(child->GetRect().Intersects(other->GetRect()))
                        << DescribeControl(*child) << " overlaps " << DescribeControl(*other);
                }
            }
        }
    }
}
